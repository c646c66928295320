/*
 * Puts the seven shared settings back to their defaults by plain assignment; no window is told.
 */
#include "settings/ModBlock.h"

namespace ModBlock {
void SetDefaultSettings() {
    Speed = Default::Speed;
    StartLine = Default::StartLine;
    AddLineLines = Default::AddLineLines;
    AddLineScore = Default::AddLineScore;
    AddLineBasis = Default::AddLineBasis;
    PlayerCount = Default::PlayerCount;
    BlockColor = Default::BlockColor;
}
} // namespace ModBlock
