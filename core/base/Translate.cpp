/*
 * Looks up Russian source texts in message catalogues through Boost.Locale, using one process-wide
 * state guarded by a mutex. UseLanguage and SetLocaleDir each change one input and call Generate,
 * which rebuilds the locale that _ reads, so the two may be called in either order.
 */
#include "Translate.h"

#include "FileIO.h"
#include "Places.h"

#include <boost/locale/generator.hpp>
#include <boost/locale/message.hpp>

#include <mutex>

namespace {

struct TTranslationState {
    std::mutex Lock;
    std::string Dir;
    std::string Language = "ru";
    std::locale Locale;
    bool Translating = false;
};

TTranslationState& State() {
    static TTranslationState state;
    return state;
}

std::string DefaultDir() { return CatalogueDir(); }

// The caller must hold s.Lock. Calling LocaleDir from here would lock the non-recursive mutex
// twice, hence the directory fallback is repeated below.
void Generate(TTranslationState& s) {
    s.Translating = s.Language != "ru" && !s.Language.empty();
    // The old Locale stays in place but is not read while Translating is false.
    if (!s.Translating) return;
    boost::locale::generator gen;
    gen.add_messages_path(s.Dir.empty() ? DefaultDir() : s.Dir);
    gen.add_messages_domain("default");
    s.Locale = gen(s.Language + ".UTF-8");
}

}  // namespace

std::string _(std::string_view source) {
    TTranslationState& s = State();
    std::lock_guard<std::mutex> guard(s.Lock);
    if (!s.Translating || source.empty()) return std::string(source);
    return boost::locale::translate(std::string(source)).str(s.Locale);
}

void UseLanguage(const std::string& code) {
    TTranslationState& s = State();
    std::lock_guard<std::mutex> guard(s.Lock);
    s.Language = code;
    Generate(s);
}

std::string CurrentLanguage() {
    TTranslationState& s = State();
    std::lock_guard<std::mutex> guard(s.Lock);
    return s.Language;
}

void SetLocaleDir(const std::string& dir) {
    TTranslationState& s = State();
    std::lock_guard<std::mutex> guard(s.Lock);
    s.Dir = dir;
    Generate(s);
}

std::string LocaleDir() {
    TTranslationState& s = State();
    std::lock_guard<std::mutex> guard(s.Lock);
    return s.Dir.empty() ? DefaultDir() : s.Dir;
}

std::vector<std::string> GetListOfLanguages(const std::string& domain) {
    std::vector<std::string> codes;
    // LocaleDir takes and releases the lock itself, so the directory scan runs without holding up
    // translations.
    std::string dir = LocaleDir();
    for (const auto& e : ListDirectory(dir))
        if (e.IsDir && FileExists(dir + "/" + e.Name + "/LC_MESSAGES/" + domain + ".mo"))
            codes.push_back(e.Name);
    return codes;
}
