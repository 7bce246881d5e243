#include "BasePlugin.h"

#include "FileIO.h"
#include "Places.h"
#include "Translate.h"
#include "misc.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

extern char** environ;

namespace {

// Copies a report template over the report file. A failure is an error: the
// report would otherwise be filled into whatever file had that name before.
void CopyTemplate(const std::string& source, const std::string& report) {
    std::error_code ec;
    std::filesystem::copy_file(source, report, std::filesystem::copy_options::overwrite_existing, ec);
    if (ec)
        throw Exception(_("Не удалось скопировать шаблон отчёта") + ": " + source + " → " + report + " (" +
                        ec.message() + ")");
}

// Cuts a UTF-8 text to at most `bytes` bytes without splitting a character.
std::string Utf8Head(const std::string& s, size_t bytes) {
    if (s.size() <= bytes) return s;
    while (bytes > 0 && (static_cast<unsigned char>(s[bytes]) & 0xC0) == 0x80) --bytes;
    return s.substr(0, bytes);
}

// A new empty file beside the report to fill it in: hidden, unique, named
// after the report (cut so that the name stays within the file-name limit).
std::string CreateFilledCopy(const std::string& report) {
    std::string stem = Utf8Head(ChangeFileExt(ExtractFileName(report), ""), 200);
    std::string path = PathJoin(ExtractFileDir(report), "." + stem + ".XXXXXX.xls");
    // The reports directory is made when the first report goes there; a
    // failure shows as the copy's own below.
    ForceDirectories(ExtractFileDir(report));
    int fd = mkostemps(path.data(), 4, O_CLOEXEC);
    if (fd < 0)
        throw Exception(_("Не удалось создать файл отчёта") + ": " + report + " (" + std::strerror(errno) +
                        ")");
    close(fd);
    return path;
}

// Waits up to timeoutMs for the child to end; false when it still runs.
bool WaitChild(pid_t pid, int timeoutMs, int& status) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid) return true;
        if (r < 0 && errno != EINTR) {
            status = 0;  // reaped elsewhere: nothing to say
            return true;
        }
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

}  // namespace

TBasePlugin::~TBasePlugin() {
    KillExcel();
    FHost = nullptr;
}

void TBasePlugin::Init(TPluginHost* AHost) {
    FHost = AHost;
    DoInit();
}

int32_t TBasePlugin::VerbCount() { return GetVerbCount(); }
std::string TBasePlugin::VerbName(int32_t index) { return GetVerbName(index); }
bool TBasePlugin::CanHandle(int32_t verb, TGeoObject* Obj) { return GetCanHandle(verb, Obj); }
void TBasePlugin::Execute(int32_t verb, TGeoObject* Obj) { DoExecute(verb, Obj); }

void TBasePlugin::SetLang(const std::string& Lang) {
    FLang = Lang;
    DoSetLang(Lang);
}

void TBasePlugin::DoInit() {}
bool TBasePlugin::GetCanHandle(int32_t, TGeoObject*) { return true; }
std::string TBasePlugin::GetVerbName(int32_t) { return {}; }
int32_t TBasePlugin::GetVerbCount() { return 0; }
void TBasePlugin::DoExecute(int32_t, TGeoObject*) {}
void TBasePlugin::DoSetLang(const std::string& Lang) { UseLanguage(Lang); }

bool TBasePlugin::LoadSpreadSheet(const std::string& templ, const std::string& AFName) {
    if (!FSpreadSheet) {
        std::string report = ReportFileName(FHost->SavePath(), AFName);
        std::string filled = CreateFilledCopy(report);
        try {
            CopyTemplate(PathJoin(FHost->TemplatesPath(), templ), filled);
        } catch (...) {
            std::filesystem::remove(filled);
            throw;
        }
        FSpreadSheet = std::make_unique<TSpreadSheet>(filled);
        FReportFile = report;
        FFilledFile = filled;
    }
    FSpreadSheet->Load(PreferExcel());
    return FSpreadSheet->AppLoaded();
}

std::string TBasePlugin::PublishReport() {
    if (FFilledFile.empty()) throw Exception(_("Нет отчёта для сохранения"));
    FSpreadSheet.reset();
    // The office has saved the copy; synced before and after the rename, an
    // earlier report survives a crash or power cut whole, or the new one does.
    try {
        ReplaceFileDurably(FFilledFile, FReportFile);
    } catch (const Exception& e) {
        throw Exception(_("Не удалось сохранить отчёт") + ": " + e.what());
    }
    FFilledFile.clear();
    return FReportFile;
}

void TBasePlugin::KillExcel() {
    FSpreadSheet.reset();
    if (FFilledFile.empty()) return;
    std::error_code ec;
    std::filesystem::remove(FFilledFile, ec);  // nothing more to do when it is gone already
    // The office's lock of the copy stays when its save failed; the name is the
    // copy's own, so it is no one else's.
    std::filesystem::remove(
        PathJoin(ExtractFileDir(FFilledFile), ".~lock." + ExtractFileName(FFilledFile) + "#"), ec);
    FFilledFile.clear();
}

bool TBasePlugin::PreferExcel() {
    Variant excel = FHost->GetParam("EXCEL");
    if (const auto* i = std::get_if<int32_t>(&excel)) return *i == 0;
    if (const auto* d = std::get_if<double>(&excel)) return *d == 0;
    return false;
}

void TBasePlugin::Launch(const std::string& ADoc) {
    // The name goes to the opener as one argument; a name that looks like an
    // option is made a relative path so that the opener reads it as a file.
    std::string doc = !ADoc.empty() && ADoc[0] == '-' ? "./" + ADoc : ADoc;
    char opener[] = "xdg-open";
    char* argv[] = {opener, doc.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, opener, nullptr, nullptr, argv, environ) != 0) {
        SayNotOpened(_("Не удалось открыть отчёт: программа xdg-open не найдена."), ADoc);
        return;
    }
    // The opener normally hands the file on and ends at once; one that keeps
    // running (it may wait for the application it started) is left to it,
    // reaped in the background so that no zombie is left.
    int status = 0;
    if (!WaitChild(pid, FOpenerWaitMs, status)) {
        std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
        return;
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return;
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    SayNotOpened(FormatText(_("Не удалось открыть отчёт: программа xdg-open завершилась с кодом %s."),
                            std::to_string(code)),
                 ADoc);
}

void TBasePlugin::SayNotOpened(const std::string& why, const std::string& doc) {
    if (FHost) FHost->ShowMessage(NotOpenedMessage(why, doc));
}

std::string NotOpenedMessage(const std::string& why, const std::string& file) {
    const std::string path = std::filesystem::absolute(file).lexically_normal().string();
    return why + "\n" + FormatText(_("Файл: %s\nПапка: %s"), path, ExtractFileDir(path));
}

std::string CleanReportName(std::string AFName) { return CleanFileName(std::move(AFName)); }

std::string ReportFileName(const std::string& SavePath, const std::string& AFName) {
    return PathJoin(SavePath, CleanReportName(AFName) + ".xls");
}
