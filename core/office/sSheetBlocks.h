// Repeated blocks of a report template: a named block of rows is copied above
// a named anchor cell once per entry (a day, say), its one prepared row is
// repeated for each line of the entry, and a totals row closes it.
//
// Two ways write the same document. WriteBlockByCursor works as a user does:
// copy and paste the block, step the cursor, write a cell, copy the row; some
// ten office calls per line. TSheetBlockFiller writes a whole block with a
// handful of calls on the sheet's cells (insert, copy, one data array for the
// texts and one for the totals), whatever the number of lines.
#pragma once

#include "OfficeBridge.h"
#include "qdexport.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TSpreadSheet;

// Where a block's texts go. Rows and columns count from the block's first
// row and first column (0). The block must span the used columns of the
// sheet, and its cells between the head and the last written column of the
// lines hold no content of their own: the fast fill writes them empty.
struct TSheetBlockLayout {
    std::string Piece;  // named range of the template block
    std::string Anchor;  // named cell: every new block goes directly above it
    int32_t AnchorColumn = 0;  // the anchor's column in the block
    int32_t Height = 0;  // rows of the template block
    int32_t HeadColumn = 0;  // column of the head text in the block's first row
    int32_t LineRow = 0;  // the prepared line row
    std::vector<int32_t> LineColumns;  // columns written in each line, ascending
    int32_t TotalsGap = 0;  // rows from the last line to the totals row
    std::vector<int32_t> TotalColumns;  // columns of the totals, ascending
};

// The texts of one block. Head and line texts are stored as they are;
// totals are typed input, so "'02:00" is the text 02:00.
struct TSheetBlock {
    std::string Head;
    std::vector<std::vector<std::string>> Lines;  // at least one; one text per line column
    std::vector<std::string> Totals;  // one per total column
};

// Writes the block by cursor moves, dispatches and active-cell writes, each
// line's row sized to its texts. `nextLine` is asked before each line;
// when it answers false, writing stops there and false is returned.
QD_API bool WriteBlockByCursor(TSpreadSheet& sheet, const TSheetBlockLayout& layout, const TSheetBlock& block,
                               const std::function<bool()>& nextLine);

// Writes blocks with a few calls each on the active sheet. It keeps the
// anchor's position from its construction on, so nothing else may insert or
// delete cells above the anchor meanwhile.
class QD_API TSheetBlockFiller {
public:
    TSheetBlockFiller(TSpreadSheet& sheet, TSheetBlockLayout layout);
    void Write(const TSheetBlock& block);

private:
    // Copies rows [first, last] of the template block to the sheet's row `row`.
    void CopyPieceRows(int32_t first, int32_t last, int32_t row);
    TRangeAddress Rows(int32_t top, int32_t bottom) const;  // the block's columns

    TSheetBlockLayout FLayout;
    TOfficeRef FSheet;
    TRangeAddress FPiece;
    int32_t FAnchorRow = 0;  // sheet row of the anchor, from 0
};
