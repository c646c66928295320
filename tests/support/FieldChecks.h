#pragma once

#include "engine/Playfield.h"

#include <gtest/gtest.h>

#include <string>

// The playfield's lasting promises: cells hold only 0 or 1, the border is whole, and the
// falling item of a game that was set up lies in the visible field.
inline ::testing::AssertionResult FieldIsSound(const Playfield& field) {
    for (int row = Playfield::FirstRow; row <= Playfield::LastRow; ++row)
        for (int column = Playfield::FirstColumn; column <= Playfield::LastColumn; ++column) {
            const int cell = field.BoardData(row, column);
            const bool inner =
                row >= 1 && row <= Playfield::Rows && column >= 1 && column <= Playfield::Columns;
            if (cell != 0 && cell != 1)
                return ::testing::AssertionFailure()
                       << "cell " << row << "," << column << " holds " << cell;
            if (field.IsSetUp() && !inner && cell != 1)
                return ::testing::AssertionFailure()
                       << "border cell " << row << "," << column << " is empty";
        }
    if (!field.IsSetUp())
        return ::testing::AssertionSuccess();
    for (const ItemCell& cell : field.ItemData) {
        const int row = cell.Row + field.ItemY, column = cell.Column + field.ItemX;
        if (row < 1 || row > Playfield::Rows || column < 1 || column > Playfield::Columns)
            return ::testing::AssertionFailure()
                   << "item cell at " << row << "," << column << " is outside the field";
    }
    return ::testing::AssertionSuccess();
}
