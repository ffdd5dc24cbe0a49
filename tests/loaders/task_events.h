// The events a background task delivers, in order, for tests that check which ones arrive.
#pragma once

#include "sqlcore/metadata/vqBackgroundTask.h"

#include <QStringList>

struct TaskEvents
{
    QStringList events; // "cancel", "error", "complete", "finish"
    bool finished = false;

    void Watch(TvqTask &task)
    {
        task.SetOnCancel([this](TvqTask *) { events << "cancel"; })
            .SetOnError([this](TvqTask *) { events << "error"; })
            .SetOnComplete([this](TvqTask *) { events << "complete"; })
            .SetOnFinish([this](TvqTask *) {
                events << "finish";
                finished = true;
            });
    }
};
