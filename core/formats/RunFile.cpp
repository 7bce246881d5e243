/*
 * Finds a run's records file and reads or replaces the parameters kept in its type 3 blocks.
 * Reading streams the blocks through TBlockReader and hands their lines to a callback. Rewriting
 * needs the whole file in memory: SplitRawBlocks gives byte ranges, which are copied around one
 * newly built block.
 */
#include "RunFile.h"

#include "FileIO.h"

#include <algorithm>

std::string RunRecordsPath(const std::string& runPath, bool OldFormat) {
    if (!OldFormat) return runPath;
    return FindFileNoCase(ExtractFileDir(runPath), ChangeFileExt(ExtractFileName(runPath), ".tim"));
}

void ForEachRunHeaderLine(TByteSource& source,
                          const std::function<void(std::string_view name, std::string_view value)>& take) {
    TBlockReader blocks(source);
    TStationBlock b;
    while (blocks.Next(b))
        if (b.Type == btParams) ForEachHeaderLine(b.Data, take);
}

bool RewriteRunHeader(std::string_view file, const std::vector<THeaderLine>& lines, std::string& out) {
    std::string data = HeaderBlockData(lines);
    // Tested here because WriteBlock would throw; the size includes the closing zero byte.
    if (data.size() > kMaxBlockData) return false;
    std::string header;
    WriteBlock(header, btParams, data);
    // Header blocks as ForEachRunHeaderLine reads them: whole and not empty.
    auto isHeader = [](const TRawBlock& b) {
        return b.Complete && b.Type == btParams && b.End - b.Begin > kBlockHeadSize;
    };
    std::vector<TRawBlock> blocks = SplitRawBlocks(file);
    auto first = std::find_if(blocks.begin(), blocks.end(), isHeader);
    std::string result;
    result.reserve(file.size() + header.size());
    if (first == blocks.end()) result += header;
    for (auto b = blocks.begin(); b != blocks.end(); ++b) {
        if (!isHeader(*b))
            result.append(file, b->Begin, b->End - b->Begin);
        else if (b == first)
            result += header;  // later header blocks go
    }
    // Nothing reads `file` after this point, so it may be a view of `out` itself.
    out = std::move(result);
    return true;
}
