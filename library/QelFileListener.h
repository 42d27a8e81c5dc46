#pragma once

// Told what happened in the library list (QelFile): a QelFileNotice with its
// value, and double clicks on a row (both arguments 0).
class QelFileListener
{
public:
    virtual ~QelFileListener() = default;
    virtual void libraryListChanged (int notice, int value) = 0;
    virtual void libraryRowDoubleClicked (int, int) = 0;
};
