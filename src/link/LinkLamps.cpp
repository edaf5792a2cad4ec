/*
 * Stores the lamp's colour and emits changed, even when unchanged.
 */
#include "LinkLamps.h"

void LinkLamps::set(Lamp lamp, bool red)
{
    m_red[int(lamp)] = red;
    emit changed(lamp, red);
}
