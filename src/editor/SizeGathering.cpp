/*
 * Decides whether a refresh request starts a gathering now or is remembered, for the running one
 * or for a held change of selection.
 */
#include "editor/SizeGathering.h"

bool SizeGathering::request()
{
    if (m_running) {
        m_again = true;
        return false;
    }
    if (m_held) {
        m_heldRequest = true;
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

bool SizeGathering::Hold::release()
{
    m_sizes.m_held = false;
    const bool requested = m_sizes.m_heldRequest;
    // Cleared once read, so the destructor's own release() finds no request left over.
    m_sizes.m_heldRequest = false;
    return requested;
}
