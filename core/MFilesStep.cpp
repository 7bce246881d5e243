// Depth step of a depth file.
#include "MFiles.h"

#include "Translate.h"

#include <cmath>
#include <iterator>

namespace {

// The standard depth steps in metres.
const double kSteps[] = {0, 0.1, 0.2, 0.5, 1, 2, 5, 10, 20, 50};

}  // namespace

// Counts, for every pair of neighbouring records, the standard step nearest to
// their depth difference (the smaller on a tie) and takes the most frequent one
// (the larger on a tie). Fewer than four records leave the step as it was.
void TMeasuresFile::DetermineStep() {
    size_t n = FMeasures.Size();
    if (n < 4) return;
    int counts[std::size(kSteps)] = {};
    for (size_t i = 1; i < n; ++i) {
        double d = double(FMeasures.Height(i)) - double(FMeasures.Height(i - 1));
        size_t best = 0;
        for (size_t j = 1; j < std::size(kSteps); ++j)
            if (std::fabs(d - kSteps[j]) < std::fabs(d - kSteps[best])) best = j;
        ++counts[best];
    }
    size_t top = 0;
    for (size_t j = 1; j < std::size(kSteps); ++j)
        if (counts[j] >= counts[top]) top = j;
    FMeasureStep = kSteps[top];
}

void TMeasuresFile::CheckStep(std::vector<std::string>* Log) {
    if (FMeasureKind != mkDepth) return;
    DetermineStep();
    if (!Log) return;
    if (FMeasureStep > 0) {
        std::string text = _("Шаг по глубине: %f");
        auto p = text.find("%f");
        if (p != std::string::npos) text.replace(p, 2, FormatFixed(FMeasureStep, 2));
        Log->push_back(text);
    } else {
        Log->push_back(_(FMeasures.Size() ? "Не удалось определить шаг по глубине" : "Нет измерений"));
    }
}
