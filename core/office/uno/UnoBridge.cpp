// Reaching LibreOffice: attach to an office listening on the program's pipe,
// else start a headless one and connect when it answers. An office this
// process started is terminated when the process exits; one it found running
// is never touched.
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
#include <mutex>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

using namespace css;

namespace {

// exit status by which the office asks to be started again (first start of a profile)
constexpr int kOfficeRestart = 81;

std::string DefaultPipeName() { return "quendel_office_" + std::to_string(getuid()); }

bool IsExecutable(const std::string& path) { return !path.empty() && access(path.c_str(), X_OK) == 0; }

class TUnoBridge final : public IOfficeBridge {
public:
    std::shared_ptr<IOfficeApp> Connect(const TOfficeOptions& options) override {
        std::lock_guard lock(FMutex);
        if (FConn && FConn->Probe() && FPipe == PipeOf(options)) return FApp;
        Drop();
        if (!Bootstrap()) return nullptr;
        FPipe = PipeOf(options);
        Reference<uno::XComponentContext> ctx = TryResolve();
        if (!ctx.is()) {
            std::string program = options.OfficeProgram.empty() ? QD_OFFICE_PROGRAM : options.OfficeProgram;
            if (!IsExecutable(program) || !Spawn(program, options)) return nullptr;
            ctx = WaitForOffice(options.StartTimeoutMs, program, options);
        }
        FConn = std::make_shared<TUnoConnection>();
        FConn->Context = ctx;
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

    // Asks the office to close (it then removes its pipe), then signals it.
    void TerminateStarted() override {
        std::lock_guard lock(FMutex);
        if (FPid > 0 && FConn && FConn->Probe()) {
            try {
                frame::Desktop::create(FConn->Context)->terminate();
            } catch (const uno::Exception&) {
                // the office may drop the connection while it answers
            }
        }
        Kill(5000);
    }

    // Closes the bridge, waits graceMs for the office to end by itself, then
    // signals it. At exit only signals reach the office: it may be half gone
    // by then.
    void Kill(int graceMs) {
        std::lock_guard lock(FMutex);
        Drop();
        if (FPid <= 0) return;
        if (graceMs > 0 && WaitExit(graceMs)) {
            FPid = 0;
            return;
        }
        kill(FPid, SIGTERM);
        if (!WaitExit(10000)) {
            kill(FPid, SIGKILL);
            waitpid(FPid, nullptr, 0);
        }
        FPid = 0;
    }

    void Disconnect() override {
        std::lock_guard lock(FMutex);
        Drop();
        DisposeLocal();
    }

    // What is left at exit: the connection, an office started here (signalled
    // after graceMs) and the local runtime, dropped while their libraries are
    // still loaded.
    void Release(int graceMs) {
        std::lock_guard lock(FMutex);
        Kill(graceMs);
        DisposeLocal();
    }

    int StartedPid() override {
        std::lock_guard lock(FMutex);
        Reap();
        return FPid;
    }

private:
    static std::string PipeOf(const TOfficeOptions& o) {
        return o.PipeName.empty() ? DefaultPipeName() : o.PipeName;
    }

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
    // ends its threads before the process goes on (or exits).
    Reference<uno::XComponentContext> TryResolve() {
        try {
            auto link = connection::Connector::create(FLocal)->connect(OU("pipe,name=" + FPipe));
            auto remote = bridge::BridgeFactory::create(FLocal)->createBridge({}, "urp", link, nullptr);
            Reference<uno::XComponentContext> ctx(remote->getInstance("StarOffice.ComponentContext"),
                                                  uno::UNO_QUERY);
            if (ctx.is())
                FRemote.set(remote, uno::UNO_QUERY);
            else
                Reference<lang::XComponent>(remote, uno::UNO_QUERY)->dispose();
            return ctx;
        } catch (const connection::NoConnectException&) {
            return {};
        } catch (const uno::Exception&) {
            return {};
        }
    }

    // The office runs in a process group of its own, so that a Ctrl+C on the
    // terminal reaches only this program, which then ends the office in its
    // own time; and it is sent SIGTERM when this program dies without doing so
    // (killed, or a second Ctrl+C). That signal follows the thread that starts
    // the office: offices are started from the thread that runs the program.
    bool Spawn(const std::string& program, const TOfficeOptions& options) {
        std::vector<std::string> args = {
            program,    "--headless",  "--invisible",   "--norestore",
            "--nologo", "--nodefault", "--nolockcheck", "--accept=pipe,name=" + FPipe + ";urp;"};
        if (!options.ProfileDir.empty())
            args.push_back("-env:UserInstallation=" + FileUrl(options.ProfileDir));
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        // The office finds its own bootstrap; ours must not leak into it.
        std::vector<char*> envp;
        for (char** e = environ; *e; ++e)
            if (std::strncmp(*e, "URE_BOOTSTRAP=", 14) != 0) envp.push_back(*e);
        envp.push_back(nullptr);
        int null = open("/dev/null", O_RDWR | O_CLOEXEC);
        if (null < 0) return false;
        const pid_t parent = getpid();
        pid_t pid = fork();
        if (pid == 0) {
            // Only calls that are safe between fork and exec.
            setpgid(0, 0);
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (getppid() != parent) _exit(127);
            for (int fd : {0, 1, 2}) dup2(null, fd);
            execve(program.c_str(), argv.data(), envp.data());
            _exit(127);
        }
        close(null);
        if (pid < 0) return false;
        FPid = pid;
        return true;
    }

    Reference<uno::XComponentContext> WaitForOffice(int timeoutMs, const std::string& program,
                                                    const TOfficeOptions& options) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < deadline) {
            if (auto ctx = TryResolve(); ctx.is()) return ctx;
            int status = 0;
            if (waitpid(FPid, &status, WNOHANG) == FPid) {
                FPid = 0;
                if (WIFEXITED(status) && WEXITSTATUS(status) == kOfficeRestart && Spawn(program, options))
                    continue;
                throw Exception(_("LibreOffice завершился при запуске"));
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        kill(FPid, SIGKILL);
        waitpid(FPid, nullptr, 0);
        FPid = 0;
        throw Exception(_("LibreOffice не ответил вовремя") + ": " + std::to_string(timeoutMs / 1000) + " s");
    }

    // Waits for the started office to exit; true when it did.
    bool WaitExit(int timeoutMs) {
        for (int waited = 0; waited < timeoutMs; waited += 20) {
            if (waitpid(FPid, nullptr, WNOHANG) != 0) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    // Collects a started office that has exited (killed, crashed).
    void Reap() {
        if (FPid > 0 && waitpid(FPid, nullptr, WNOHANG) != 0) FPid = 0;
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
        if (FRemote.is()) {
            try {
                FRemote->dispose();
            } catch (const uno::Exception&) {
                // a bridge already torn down by a dead office
            }
            FRemote.clear();
        }
        Reap();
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
    std::string FPipe;
    pid_t FPid = 0;
};

}  // namespace

extern "C" __attribute__((visibility("default"))) IOfficeBridge* QdOfficeBridge() {
    return &TUnoBridge::Instance();
}
