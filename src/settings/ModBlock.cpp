/*
 * Moves the shared settings by plain assignment: defaults into the variables, and the variables
 * into a snapshot that later changes do not reach.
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

Settings Current() {
    // PlayerCount is left out, since Settings has no such member.
    return {.Speed = Speed,
            .StartLine = StartLine,
            .BlockColor = BlockColor,
            .AddLineBasis = AddLineBasis,
            .AddLineLines = AddLineLines,
            .AddLineScore = AddLineScore};
}
} // namespace ModBlock
