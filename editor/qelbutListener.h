#pragma once

// Told the id of a QelBut on every click.
class qelbutListener
{
public:
    virtual ~qelbutListener() = default;
    virtual void qelbutClicked (int id) = 0;
};
