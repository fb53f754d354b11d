#include "terminal/text_screen.h"

#include "app/settings.h"
#include "terminal/emulation.h"

void TTextScreen::DeleteChar(int col, int row) {
    owner_.View().ClearSelection();
    buffer_.DeleteCell(col, row);
}

void TTextScreen::InsertChar(int col, int row) {
    owner_.View().ClearSelection();
    buffer_.InsertCell(col, row);
}

void TTextScreen::ScrollDown(int first, int end, uint16_t attr) {
    owner_.View().ClearSelection();
    buffer_.ScrollRegionDown(first, end, attr);
}

void TTextScreen::ScrollUp(int first, int end, uint16_t attr) {
    owner_.View().ClearSelection();
    if (Settings().Config.TerminalUpdate == 1)
        owner_.View().UpdateScreen(true);
    buffer_.ScrollRegionUp(first, end, attr);
}

void TTextScreen::PutChar(int col, int row, uint8_t ch, int attr) {
    owner_.View().ClearSelection();
    buffer_.PutCell(col, row, ch, attr);
}

void TTextScreen::FillChars(int col, int row, uint8_t ch, int attr, int count) {
    owner_.View().ClearSelection();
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
