#include "settings/ModBlock.h"

namespace ModBlock {
void SetDefaultSettings() {
    Speed = 0;
    StartLine = 0;
    AddLineLines = 4;
    AddLineScore = 800;
    AddLineBasis = 1;
    PlayerCount = 1;
    BlockColor = 9;
}
} // namespace ModBlock
