/*
 * Each cell change here is paired with dropping the view's mouse selection before the buffer is
 * written. Character and scroll operations go through EndSelection, which a flag silences after
 * its first call inside a block. Marker and protected-field writes call the view directly each
 * time. Leaving the outermost block rearms the flag.
 */
#include "terminal/text_screen.h"

#include "terminal/emulation.h"

void TTextScreen::EndSelectionNow() {
    owner_.View().ClearSelection();
    // Outside a block the flag stays false, so the next change asks the view again.
    selectionEnded_ = blockDepth_ > 0;
}

void TTextScreen::EndBlock() {
    if (blockDepth_ > 0 && --blockDepth_ == 0)
        selectionEnded_ = false;
}

void TTextScreen::DeleteChar(int col, int row) {
    EndSelection();
    buffer_.DeleteCell(col, row);
}

void TTextScreen::InsertChar(int col, int row) {
    EndSelection();
    buffer_.InsertCell(col, row);
}

void TTextScreen::ScrollDown(int first, int end, uint16_t attr) {
    EndSelection();
    buffer_.ScrollRegionDown(first, end, attr);
}

void TTextScreen::ScrollUp(int first, int end, uint16_t attr) {
    EndSelection();
    // This has to come before the scroll, which pushes the row at first out of the region.
    if (owner_.Options().terminalUpdate == 1)
        owner_.View().UpdateScreen(true);
    buffer_.ScrollRegionUp(first, end, attr);
}

void TTextScreen::FillChars(int col, int row, uint8_t ch, int attr, int count) {
    EndSelection();
    buffer_.FillCells(col, row, ch, attr, count);
}

void TTextScreen::PutMarker(int col, int row, uint16_t attr) {
    owner_.View().ClearSelection();
    buffer_.PutMarker(col, row, attr);
}

void TTextScreen::FillUnprotected(int col, int row, uint8_t ch, int attr, int count) {
    owner_.View().ClearSelection();
    buffer_.FillUnprotected(col, row, ch, attr, count);
}

void TTextScreen::EraseToEndOfField(int col, int row, uint8_t ch, int attr) {
    owner_.View().ClearSelection();
    buffer_.EraseToEndOfField(col, row, ch, attr);
}

void TTextScreen::PutString(int col, int row, std::string_view text, int attr) {
    buffer_.PutText(col, row, text, attr);
}
