#pragma once

#include "LiveValues.h"

#include <QString>

// Decodes the fixed-position data fields of a complete screen (positions from 1, the end byte
// included in the text) into the live value record, field by field in position order.
// Decoding never fails: missing positions read as empty text.
void decodeDataFields(const QString &screen, LiveValues &values);
