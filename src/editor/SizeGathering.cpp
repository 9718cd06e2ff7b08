#include "editor/SizeGathering.h"

bool SizeGathering::request()
{
    if (m_running) {
        m_again = true;
        return false;
    }
    return true;
}

void SizeGathering::begin()
{
    m_running = true;
}

void SizeGathering::beginPass()
{
    TotalFileSize = 0;
    m_again = false;
}

void SizeGathering::end()
{
    m_running = false;
    m_again = false;
    StopGettingFileSize = false;
}

void SizeGathering::dropStop()
{
    if (!m_running)
        StopGettingFileSize = false;
}
