/*
 * Records each part's shown flag and emits partShown on every call, whether or not it changed.
 */
#include "MainLayout.h"

void MainLayout::show(Part part, bool shown)
{
    m_shown[size_t(part)] = shown;
    emit partShown(part, shown);
}
