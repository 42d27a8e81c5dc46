#pragma once

// Told which button of the category filter was pressed: 0 to 25 a category,
// 26 LIST ALL.
class CatListener
{
public:
    virtual ~CatListener() = default;
    virtual void categoryChosen (int category) = 0;
};
