/*
 * Fills a report template block by block, either through the cursor and clipboard or through
 * direct calls on cell ranges. Both ways check the block against the layout first, copy the
 * template rows in above the anchor, repeat the prepared line row, then write head, lines and
 * totals. The cursor way finds the anchor by name each time, while the filler reads its position
 * once and afterwards tracks it by arithmetic, so its Write calls depend on one another.
 */
#include "sSheetBlocks.h"

#include "Translate.h"
#include "misc.h"
#include "sSheet.h"

#include <algorithm>

namespace {

// Takes a signed distance, so callers can pass the difference of two columns; zero sends no
// command.
void StepRight(TSpreadSheet& s, int32_t steps) {
    if (steps > 0)
        s.StepRight(steps);
    else if (steps < 0)
        s.StepLeft(-steps);
}

// Runs before the sheet is touched, so a block that does not fit the layout leaves the document
// unchanged.
void CheckBlock(const TSheetBlockLayout& layout, const TSheetBlock& block) {
    if (block.Lines.empty()) throw Exception(_("Блок отчёта без строк"));
    for (const auto& line : block.Lines)
        if (line.size() != layout.LineColumns.size()) throw Exception(_("Несовпадение числа столбцов"));
    if (block.Totals.size() != layout.TotalColumns.size()) throw Exception(_("Несовпадение числа столбцов"));
}

}  // namespace

bool WriteBlockByCursor(TSpreadSheet& s, const TSheetBlockLayout& layout, const TSheetBlock& block,
                        const std::function<bool()>& nextLine) {
    CheckBlock(layout, block);
    // The block goes in above the anchor, which moves down below it.
    s.Go(layout.Piece);
    // Copied anew for each block, because CopyRow puts a line row on the clipboard.
    s.CopyToClipboard();
    s.Go(layout.Anchor);
    s.StepLeft(layout.AnchorColumn);
    s.Paste();
    // The name now leads to the anchor's new row, and Height rows above it is the top of the
    // pasted copy.
    s.Go(layout.Anchor);
    s.StepUp(layout.Height);
    s.StepLeft(layout.AnchorColumn);
    // the block's first row, its first column
    StepRight(s, layout.HeadColumn);
    s.SetActiveCellText(block.Head);
    StepRight(s, -layout.HeadColumn);
    s.StepDown(layout.LineRow);
    int32_t column = 0;
    for (size_t i = 0; i < block.Lines.size(); ++i) {
        if (!nextLine()) return false;
        // Holds the cursor's offset from the block's first column. With LineColumns 0, 2, 5 the
        // steps are 0, 2 and 3; CopyRow then returns to the first column, so the count starts
        // again at 0.
        column = 0;
        for (size_t j = 0; j < layout.LineColumns.size(); ++j) {
            StepRight(s, layout.LineColumns[j] - column);
            column = layout.LineColumns[j];
            s.SetActiveCellText(block.Lines[i][j]);
        }
        s.AutoFit();
        if (i + 1 < block.Lines.size()) s.CopyRow();  // ends in the next row's first column
    }
    // The last line is not followed by CopyRow, so the cursor still stands in its last written
    // column: from column 5 to a first total in column 3 this goes two to the left.
    StepRight(s, layout.TotalColumns.front() - column);
    s.StepDown(layout.TotalsGap);
    for (size_t j = 0; j < block.Totals.size(); ++j) {
        s.SetActiveCellValue(block.Totals[j]);
        if (j + 1 < block.Totals.size()) StepRight(s, layout.TotalColumns[j + 1] - layout.TotalColumns[j]);
    }
    return true;
}

TSheetBlockFiller::TSheetBlockFiller(TSpreadSheet& sheet, TSheetBlockLayout layout)
    : FLayout(std::move(layout)), FSheet(sheet.ActiveSheet()) {
    FPiece = FSheet->CellRangeByName(FLayout.Piece)->RangeAddress();
    TRangeAddress anchor = FSheet->CellRangeByName(FLayout.Anchor)->RangeAddress();
    FAnchorRow = anchor.StartRow;
    // The layout's numbers must agree with the template itself: a piece in rows 4 to 8 needs
    // Height 5. Otherwise Write would compute wrong rows.
    if (FPiece.EndRow - FPiece.StartRow + 1 != FLayout.Height ||
        anchor.StartColumn - FPiece.StartColumn != FLayout.AnchorColumn)
        throw Exception(_("Шаблон отчёта не совпадает с ожидаемым") + ": " + FLayout.Piece + ", " +
                        FLayout.Anchor);
}

TRangeAddress TSheetBlockFiller::Rows(int32_t top, int32_t bottom) const {
    return {FPiece.Sheet, FPiece.StartColumn, top, FPiece.EndColumn, bottom};
}

// An empty span copies nothing, as when the line row is the block's last. The source rows come
// from FPiece, which is not updated, so the template must not lie in cells that Write pushes down.
void TSheetBlockFiller::CopyPieceRows(int32_t first, int32_t last, int32_t row) {
    if (first > last) return;
    FSheet->CopyRange({FPiece.StartColumn, row, FPiece.Sheet},
                      Rows(FPiece.StartRow + first, FPiece.StartRow + last));
}

void TSheetBlockFiller::Write(const TSheetBlock& block) {
    CheckBlock(FLayout, block);
    const TSheetBlockLayout& L = FLayout;
    // With the anchor in row 10, Height 5, LineRow 2 and 4 lines, the block fills rows 10 to 17:
    // lines in 12 to 15, the rest of the template in 16 and 17, and the anchor lands in row 18.
    const int32_t lines = int32_t(block.Lines.size());
    const int32_t top = FAnchorRow;
    const int32_t firstLine = top + L.LineRow;
    const int32_t lastLine = firstLine + lines - 1;
    const int32_t left = FPiece.StartColumn;

    // Room for the block and its extra lines, then the block's rows down to
    // the line row, the line row doubled until every line has one, and the
    // rest of the block below the lines.
    FSheet->InsertCellsDown(Rows(top, top + L.Height + lines - 2));
    CopyPieceRows(0, L.LineRow, top);
    // Each pass copies as many finished rows as there are or as are still needed: 7 lines grow as
    // 1, 2, 4, 7, three copies instead of six.
    for (int32_t have = 1; have < lines;) {
        int32_t add = std::min(have, lines - have);
        FSheet->CopyRange({left, firstLine + have, FPiece.Sheet}, Rows(firstLine, firstLine + add - 1));
        have += add;
    }
    CopyPieceRows(L.LineRow + 1, L.Height - 1, lastLine + 1);

    // The head and the lines in one array; the cells between them stay empty.
    const int32_t c0 = std::min(L.HeadColumn, L.LineColumns.front());
    const int32_t c1 = std::max(L.HeadColumn, L.LineColumns.back());
    // The array must have exactly the size of the range written below: LineRow + lines rows, and
    // columns c0 to c1.
    TVarArray2D texts(size_t(L.LineRow + lines), std::vector<Variant>(size_t(c1 - c0 + 1), std::string()));
    texts[0][size_t(L.HeadColumn - c0)] = block.Head;
    for (int32_t i = 0; i < lines; ++i)
        for (size_t j = 0; j < L.LineColumns.size(); ++j)
            texts[size_t(L.LineRow + i)][size_t(L.LineColumns[j] - c0)] = block.Lines[size_t(i)][j];
    FSheet->CellRangeByPosition(left + c0, top, left + c1, lastLine)->SetDataArray(texts);

    const int32_t t0 = L.TotalColumns.front();
    TTextArray2D totals(1, std::vector<std::string>(size_t(L.TotalColumns.back() - t0 + 1)));
    for (size_t j = 0; j < L.TotalColumns.size(); ++j)
        totals[0][size_t(L.TotalColumns[j] - t0)] = block.Totals[j];
    const int32_t totalsRow = lastLine + L.TotalsGap;
    FSheet->CellRangeByPosition(left + t0, totalsRow, left + L.TotalColumns.back(), totalsRow)
        ->SetFormulaArray(totals);

    // Comes after the texts, which decide the height; one column is enough because the property
    // applies to whole rows.
    FSheet->CellRangeByPosition(left, firstLine, left, lastLine)->SetRowsPropertyValue("OptimalHeight", true);
    // The same number of rows as inserted above; the next block would land in the wrong place if
    // the two differed.
    FAnchorRow += L.Height + lines - 1;
}
