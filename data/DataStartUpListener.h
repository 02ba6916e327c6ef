// DataStartUpListener: what waits for the data start-up to finish (the loading scene). The data
// holder looks one up at the end of its start-up and lets it go on.
#pragma once

class DataStartUpListener {
public:
    virtual void StartLoading() = 0;

protected:
    ~DataStartUpListener() = default;
};
