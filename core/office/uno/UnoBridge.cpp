// Reaching LibreOffice. The process starts a headless office of its own, with
// a profile and a pipe of its own, and connects when it answers; an office
// listening on a pipe the user named is used instead. The office this process
// started is ended (and reaped) when the process exits or lets go of it; one it
// attached to is never touched. Every call runs under the watch of
// OfficeWatch.h, so that none waits forever.
#include "OfficePlaces.h"
#include "UnoOffice.h"

#include <com/sun/star/bridge/BridgeFactory.hpp>
#include <com/sun/star/bridge/XBridge.hpp>
#include <com/sun/star/connection/Connector.hpp>
#include <com/sun/star/connection/NoConnectException.hpp>
#include <com/sun/star/frame/Desktop.hpp>
#include <com/sun/star/lang/XComponent.hpp>
#include <cppuhelper/bootstrap.hxx>
#include <osl/file.hxx>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

using namespace css;

namespace {

// exit status by which the office asks to be started again (first start of a profile)
constexpr int kOfficeRestart = 81;

bool IsExecutable(const std::string& path) { return !path.empty() && access(path.c_str(), X_OK) == 0; }

class TUnoBridge final : public IOfficeBridge {
public:
    std::shared_ptr<IOfficeApp> Connect(const TOfficeOptions& options) override {
        std::lock_guard lock(FMutex);
        FWatch->SetLimits(options.CallTimeoutMs, options.WatchIntervalMs);
        if (FConn && FPipe == PipeOf(options) && FConn->Probe()) return FApp;
        Drop();
        if (!Bootstrap()) return nullptr;
        FWatch->Start(options.CallTimeoutMs, options.WatchIntervalMs);
        FPipe = PipeOf(options);
        // One office per process: one of ours on another pipe is ended.
        if (FOfficePipe != FPipe) EndOwnOffice(0);
        // Only a pipe the user named, or that of our office still running,
        // can have an office listening on it.
        Reference<uno::XComponentContext> ctx;
        if (!options.PipeName.empty() || FOffice->Running()) ctx = TryResolve();
        if (!ctx.is()) {
            FOffice->Kill();  // one of ours that stopped answering
            std::string program = options.OfficeProgram.empty() ? QD_OFFICE_PROGRAM : options.OfficeProgram;
            if (!IsExecutable(program) || !Spawn(program, options)) return nullptr;
            ctx = WaitForOffice(options.StartTimeoutMs, program, options);
        }
        FConn = std::make_shared<TUnoConnection>();
        FConn->Context = ctx;
        FConn->Watch = FWatch;
        FApp = MakeUnoApp(FConn);
        // Registered once the first connection stands, that is after the
        // runtime and its bridge and connector libraries have loaded: exit
        // handlers run in reverse order, so this one drops the connection
        // (and ends an office started here) before those libraries go.
        static const bool registered = std::atexit([] { Instance().Release(0); }) == 0;
        (void)registered;
        return FApp;
    }

    std::string FileUrl(const std::string& path) override {
        rtl::OUString url;
        if (osl::FileBase::getFileURLFromSystemPath(OU(path), url) != osl::FileBase::E_None)
            throw Exception(_("Недопустимое имя файла") + ": " + path);
        return U8(url);
    }

    // Asks our office to close (it then removes its pipe), then signals it.
    void TerminateStarted() override {
        std::lock_guard lock(FMutex);
        if (FConn && OwnOfficeConnected() && FConn->Probe()) {
            TWatchedCall watched(*FWatch);
            try {
                frame::Desktop::create(FConn->Context)->terminate();
            } catch (const uno::Exception&) {
                // the office may drop the connection while it answers
            }
        }
        Drop();
        EndOwnOffice(5000);
    }

    void Disconnect() override {
        std::lock_guard lock(FMutex);
        Drop();
        FWatch->Stop();
        DisposeLocal();
    }

    // What is left at exit: the connection, an office started here (signalled
    // after graceMs) and the local runtime, dropped while their libraries are
    // still loaded. At exit only signals reach the office: it may be half
    // gone by then.
    void Release(int graceMs) {
        std::lock_guard lock(FMutex);
        Drop();
        EndOwnOffice(graceMs);
        FWatch->Stop();
        DisposeLocal();
    }

    int StartedPid() override { return FOffice->Pid(); }

private:
    static std::string PipeOf(const TOfficeOptions& o) {
        return o.PipeName.empty() ? OwnOfficePipe() : o.PipeName;
    }

    bool OwnOfficeConnected() { return FOffice->Running() && FOfficePipe == FPipe; }

    // The local side of the connection, made once per process.
    bool Bootstrap() {
        if (FLocal.is()) return true;
        // A write to the pipe of an office that died must fail, not end the
        // program: SIGPIPE is ignored unless the program handles it itself.
        struct sigaction current {};
        if (sigaction(SIGPIPE, nullptr, &current) == 0 && current.sa_handler == SIG_DFL)
            signal(SIGPIPE, SIG_IGN);
        // Without it the first office call crashes.
        setenv("URE_BOOTSTRAP", "vnd.sun.star.pathname:" QD_OFFICE_DIR "/fundamentalrc", 0);
        try {
            FLocal = cppu::defaultBootstrap_InitialComponentContext();
        } catch (const uno::Exception&) {
            FLocal.clear();
            return false;
        }
        return true;
    }

    // Connects through a bridge of our own, so that it can be disposed: that
    // ends its threads before the process goes on (or exits), and the watch
    // disposes it to end a call that the office does not answer.
    Reference<uno::XComponentContext> TryResolve() {
        Reference<lang::XComponent> remote;
        try {
            auto link = connection::Connector::create(FLocal)->connect(OU("pipe,name=" + FPipe));
            remote.set(bridge::BridgeFactory::create(FLocal)->createBridge({}, "urp", link, nullptr),
                       uno::UNO_QUERY_THROW);
            FWatch->Watch(OwnOfficeConnected() ? FOffice : nullptr, [remote] { DisposeBridge(remote); });
            TWatchedCall watched(*FWatch);
            Reference<uno::XComponentContext> ctx(Reference<bridge::XBridge>(remote, uno::UNO_QUERY_THROW)
                                                      ->getInstance("StarOffice.ComponentContext"),
                                                  uno::UNO_QUERY);
            if (ctx.is()) {
                FRemote = remote;
                return ctx;
            }
        } catch (const connection::NoConnectException&) {
            return {};
        } catch (const uno::Exception&) {
            // an office that went away or did not answer while we connected
        }
        FWatch->Forget();
        DisposeBridge(remote);
        return {};
    }

    static void DisposeBridge(const Reference<lang::XComponent>& remote) {
        if (!remote.is()) return;
        try {
            remote->dispose();
        } catch (const uno::Exception&) {
            // a bridge already torn down by a dead office
        }
    }

    // The profile: the one the options name, else one of this process's own
    // (profiles that ended processes left are removed first).
    std::string Profile(const TOfficeOptions& options) {
        if (!options.ProfileDir.empty()) return options.ProfileDir;
        const std::string dir = OfficeProfilesDir();
        RemoveStaleOfficeProfiles(dir);
        FOwnProfile = OwnOfficeProfile(dir);
        return FOwnProfile;
    }

    // The office runs in a process group of its own, so that a Ctrl+C on the
    // terminal reaches only this program, which then ends the office in its
    // own time; and it is sent SIGTERM when this program dies without doing so
    // (killed, or a second Ctrl+C). That signal follows the thread that starts
    // the office: offices are started from the thread that runs the program.
    bool Spawn(const std::string& program, const TOfficeOptions& options) {
        std::vector<std::string> args = {program,
                                         "--headless",
                                         "--invisible",
                                         "--norestore",
                                         "--nologo",
                                         "--nodefault",
                                         "--nolockcheck",
                                         "--accept=pipe,name=" + FPipe + ";urp;",
                                         "-env:UserInstallation=" + FileUrl(Profile(options))};
        // The office finds its own bootstrap; ours must not leak into it.
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e)
            if (std::strncmp(*e, "URE_BOOTSTRAP=", 14) != 0) env.emplace_back(*e);
        if (!FOffice->Start(args, env)) return false;
        FOfficePipe = FPipe;
        return true;
    }

    Reference<uno::XComponentContext> WaitForOffice(int timeoutMs, const std::string& program,
                                                    const TOfficeOptions& options) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < deadline) {
            if (auto ctx = TryResolve(); ctx.is()) return ctx;
            if (!FOffice->Running()) {
                const int status = FOffice->ExitStatus();
                if (WIFEXITED(status) && WEXITSTATUS(status) == kOfficeRestart && Spawn(program, options))
                    continue;
                throw Exception(_("LibreOffice завершился при запуске"));
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        FOffice->Kill();
        throw Exception(_("LibreOffice не ответил вовремя") + ": " + std::to_string(timeoutMs / 1000) + " s");
    }

    // Ends the office this process started: waits graceMs for it to end by
    // itself, then SIGTERM, then SIGKILL; reaped in every case. Its own
    // profile goes with it.
    void EndOwnOffice(int graceMs) {
        if (FOffice->Running() && !(graceMs > 0 && FOffice->WaitExit(graceMs))) {
            FOffice->Signal(SIGTERM);
            if (!FOffice->WaitExit(10000)) FOffice->Kill();
        }
        FOfficePipe.clear();
        if (FOwnProfile.empty()) return;
        std::error_code ec;
        std::filesystem::remove_all(FOwnProfile, ec);
        FOwnProfile.clear();
    }

    // Disposes the local component context: its service manager and the
    // components it loaded (connector, bridge factory) are shut down now,
    // not by the libraries' destructors in whatever order the process ends.
    void DisposeLocal() {
        if (!FLocal.is()) return;
        try {
            Reference<lang::XComponent>(FLocal, uno::UNO_QUERY_THROW)->dispose();
        } catch (const uno::Exception&) {
            // a context that is already half gone: nothing more to end
        }
        FLocal.clear();
    }

    void Drop() {
        FApp.reset();
        if (FConn) FConn->Lost = true;
        FConn.reset();
        FWatch->Forget();
        DisposeBridge(FRemote);
        FRemote.clear();
    }

public:
    static TUnoBridge& Instance() {
        static TUnoBridge* bridge = new TUnoBridge;  // lives until exit, after the handler
        return *bridge;
    }

private:
    std::recursive_mutex FMutex;
    Reference<uno::XComponentContext> FLocal;
    Reference<lang::XComponent> FRemote;  // the bridge of the current connection
    TUnoConnectionRef FConn;
    std::shared_ptr<IOfficeApp> FApp;
    std::string FPipe;  // of the current connection
    const std::shared_ptr<TOfficeWatch> FWatch = std::make_shared<TOfficeWatch>();
    const std::shared_ptr<TChildProcess> FOffice =
        std::make_shared<TChildProcess>();  // the office started here
    std::string FOfficePipe;  // the pipe it listens on
    std::string FOwnProfile;  // its profile when it is this process's own
};

}  // namespace

extern "C" __attribute__((visibility("default"))) IOfficeBridge* QdOfficeBridge() {
    return &TUnoBridge::Instance();
}
