/*
 * Drains the worker pool at shutdown.
 */
#include "frame/BackgroundTask.h"

namespace shangque {

bool FinishBackgroundWork(int waitMs)
{
    QThreadPool::globalInstance()->clear();
    return QThreadPool::globalInstance()->waitForDone(waitMs);
}

} // namespace shangque
