/*
 * Runs nginx as a child process for tests that need real HTTP. Start writes a configuration into
 * the working folder, spawns the server and waits until its port accepts connections; Stop ends
 * and reaps it. The port is chosen once at construction, so the url stays the same over restarts.
 * Requests and Count read the access log from disk, which links the server's work to the test's
 * checks.
 */
#pragma once
// A real nginx serving a folder on 127.0.0.1, started and stopped by the test (scripts/setup
// installs it). The configuration may add locations that misbehave (return 500, crawl, hang), and
// the access log tells which files were asked for, with what range and answer.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace nginxtest {

// Binding to port 0 lets the system choose a free port, and getsockname tells which. The socket is
// closed again because nginx has to bind the port itself.
inline int FreePort() {
    int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof(a));
    socklen_t len = sizeof(a);
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(s);
    return ntohs(a.sin_port);
}

// A completed connect means that something is listening; Start uses this to see when nginx is
// ready.
inline bool Accepts(int port) {
    int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof(a)) == 0;
    ::close(s);
    return ok;
}

// A port that takes connections and never answers: what a server that stalls looks like.
class BlackHole {
  public:
    // Listens but does not call accept. The system completes the handshake for connections waiting
    // in the queue, so a client gets through and then waits for an answer.
    BlackHole() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof(a));
        ::listen(fd_, 64);
        socklen_t len = sizeof(a);
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
    }
    ~BlackHole() { ::close(fd_); }
    int port() const { return port_; }

  private:
    int fd_ = -1;
    int port_ = 0;
};

class Nginx {
  public:
    // dir: its own working folder; root: what it serves. locations: more of the server block.
    Nginx(std::filesystem::path dir, std::filesystem::path root, std::string locations = "")
        : dir_(std::move(dir)), root_(std::move(root)), port_(FreePort()) {
        Start(std::move(locations));
    }
    ~Nginx() { Stop(); }
    // Two owners of one pid would both try to stop the same process.
    Nginx(const Nginx&) = delete;
    Nginx& operator=(const Nginx&) = delete;

    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }
    int port() const { return port_; }
    // The pid is set back to zero by Stop, and by Start when the child exits while it is waiting.
    bool running() const { return pid_ > 0; }

    // Starts it (again) with these extra locations on the same port.
    bool Start(std::string locations = "") {
        // The port must be free before the next server binds it. On the first call pid_ is 0 and
        // this does nothing.
        Stop();
        std::filesystem::create_directories(dir_);
        // The stream is a temporary, so the file is closed and complete at the end of the
        // statement, before nginx reads it. Logs and temporary folders lie inside dir_, so the
        // server needs no system folders for them.
        std::ofstream(dir_ / "nginx.conf")
            << "pid " << (dir_ / "nginx.pid").string() << ";\n"
            << "worker_processes 1;\n"
            << "error_log " << (dir_ / "error.log").string() << ";\n"
            << "events {}\n"
            << "http {\n"
            << "  log_format t '$request_uri $status $http_range $body_bytes_sent';\n"
            << "  access_log " << (dir_ / "access.log").string() << " t;\n"
            << "  client_body_temp_path " << (dir_ / "client").string() << ";\n"
            << "  proxy_temp_path " << (dir_ / "proxy").string() << ";\n"
            << "  fastcgi_temp_path " << (dir_ / "fastcgi").string() << ";\n"
            << "  uwsgi_temp_path " << (dir_ / "uwsgi").string() << ";\n"
            << "  scgi_temp_path " << (dir_ / "scgi").string() << ";\n"
            << "  sendfile on;\n"
            << "  server {\n"
            << "    listen 127.0.0.1:" << port_ << ";\n"
            << "    root " << root_.string() << ";\n"
            << locations << "\n"
            << "  }\n"
            << "}\n";
        std::string prefix = dir_.string(), conf = (dir_ / "nginx.conf").string(),
                    err = (dir_ / "error.log").string();
        // With "daemon off;" nginx stays in the foreground as a direct child, so the pid from the
        // spawn is the one to signal and wait for. The option -e covers errors from before the
        // configuration is read.
        std::vector<std::string> args{"nginx", "-p", prefix, "-c", conf, "-e", err, "-g", "daemon off;"};
        std::vector<char*> argv;
        // argv points into the strings of args, so args must stay unchanged until the spawn has
        // returned.
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        if (posix_spawnp(&pid, "nginx", nullptr, nullptr, argv.data(), environ) != 0) return false;
        pid_ = pid;
        // Up to 400 tries with pauses of 5 ms, about two seconds. A child that exits early, for
        // instance over a bad extra location, is noticed by waitpid, which ends the wait at once.
        for (int i = 0; i < 400; ++i) {
            if (Accepts(port_)) return true;
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = 0;
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }

    void Stop() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        int status = 0;
        // Leaves nginx about two seconds (200 times 10 ms) to end after SIGTERM; then it is
        // killed. Either way waitpid reaps it, so no zombie process remains.
        for (int i = 0; i < 200; ++i) {
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = 0;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &status, 0);
        pid_ = 0;
    }

    // "uri status range bytes" per request so far.
    std::vector<std::string> Requests() const {
        std::vector<std::string> out;
        // If there is no log yet, the stream fails to open and the result is empty.
        std::ifstream in(dir_ / "access.log");
        std::string line;
        while (std::getline(in, line)) out.push_back(line);
        return out;
    }
    // Counts lines, not occurrences. The part may span fields: "/a.bin 206" finds the partial
    // answers for that file.
    int Count(const std::string& part) const {
        int n = 0;
        for (auto& r : Requests())
            if (r.find(part) != std::string::npos) ++n;
        return n;
    }
    // Empties the file in place. nginx keeps it open for appending, so its next line lands at the
    // new beginning.
    void ClearLog() const { std::ofstream(dir_ / "access.log", std::ios::trunc); }

  private:
    std::filesystem::path dir_, root_;
    int port_;
    pid_t pid_ = 0;
};

}  // namespace nginxtest
