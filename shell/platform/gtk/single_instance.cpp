/*
 * Decides by an flock whether this process is the first for its id, and lets later launches reach
 * the first one over a Unix socket in the same folder. claim returns a listening lock or, when
 * another process holds the file, connects to that process's socket and returns null. The lock
 * counts, not the presence of the files: the kernel drops it when its process ends, so files left
 * by a crash do not block the next launch.
 */
#include "platform/gtk/single_instance.h"

#include <fcntl.h>
#include <gio/gunixsocketaddress.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace quenbry::gtk {
namespace {

// Thirty tries, each failed one followed by 100,000 microseconds of sleep, make about three
// seconds plus the time spent connecting before hand_over throws.
constexpr int kHandOverAttempts = 30;
constexpr unsigned kHandOverPauseMicroseconds = 100'000;

InstanceLockUnusable failure(const std::string& what, int error) {
  return InstanceLockUnusable(what + ": " + std::strerror(error));
}

// Connecting is the whole message: the connection is dropped on return with nothing written. The
// error is taken over only to be freed, as hand_over needs just success or failure.
bool connect_to(const std::string& socket_path) {
  support::GObjectPtr<GSocketClient> client(g_socket_client_new());
  support::GObjectPtr<GSocketAddress> address(g_unix_socket_address_new(socket_path.c_str()));
  GError* raw = nullptr;
  support::GObjectPtr<GSocketConnection> connection(g_socket_client_connect(
      client.get(), G_SOCKET_CONNECTABLE(address.get()), nullptr, &raw));
  support::GErrorPtr error(raw);
  return connection != nullptr;
}

// The running instance may hold the lock a moment before it listens.
void hand_over(const std::string& socket_path) {
  for (int attempt = 0; attempt < kHandOverAttempts; ++attempt) {
    if (connect_to(socket_path)) return;
    g_usleep(kHandOverPauseMicroseconds);
  }
  throw std::runtime_error("another instance holds the lock but does not answer at " + socket_path);
}

}  // namespace

InstanceLock::InstanceLock(int fd, std::string socket_path, std::function<void()> activated)
    : fd_(fd), socket_path_(std::move(socket_path)), activated_(std::move(activated)) {}

// The socket file goes while the lock is still held. After the close a new instance may already
// listen at the same path, and a later unlink would remove its socket.
InstanceLock::~InstanceLock() {
  if (service_) {
    g_socket_service_stop(service_.get());
    g_socket_listener_close(G_SOCKET_LISTENER(service_.get()));
    ::unlink(socket_path_.c_str());
  }
  ::close(fd_);
}

std::unique_ptr<InstanceLock> InstanceLock::claim(const std::string& folder, const std::string& id,
                                                  std::function<void()> activated) {
  if (g_mkdir_with_parents(folder.c_str(), 0700) != 0)
    throw failure("cannot create " + folder, errno);
  const std::string lock_path = folder + "/" + id + ".lock";
  const std::string socket_path = folder + "/" + id + ".socket";
  // An flock belongs to the open file, so a started program that inherited the descriptor could
  // keep the lock after this instance has ended. O_CLOEXEC prevents that.
  int fd = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) throw failure("cannot open " + lock_path, errno);
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // Saved first, because close may overwrite errno.
    const int error = errno;
    ::close(fd);
    if (error != EWOULDBLOCK) throw failure("cannot lock " + lock_path, error);
    hand_over(socket_path);
    return nullptr;
  }

  // From here the object owns fd: a throw below runs the destructor, which closes it and gives up
  // the lock.
  std::unique_ptr<InstanceLock> lock(new InstanceLock(fd, socket_path, std::move(activated)));
  // Whoever left this socket behind no longer holds the lock.
  ::unlink(socket_path.c_str());
  lock->service_.reset(g_socket_service_new());
  support::GObjectPtr<GSocketAddress> address(g_unix_socket_address_new(socket_path.c_str()));
  GError* raw = nullptr;
  if (!g_socket_listener_add_address(G_SOCKET_LISTENER(lock->service_.get()), address.get(),
                                     G_SOCKET_TYPE_STREAM, G_SOCKET_PROTOCOL_DEFAULT, nullptr,
                                     nullptr, &raw)) {
    support::GErrorPtr error(raw);
    throw InstanceLockUnusable("cannot listen at " + socket_path + ": " + error->message);
  }
  // The bare pointer stays right when the returned unique_ptr is moved, since the object itself
  // keeps its address.
  g_signal_connect(lock->service_.get(), "incoming", G_CALLBACK(on_incoming), lock.get());
  g_socket_service_start(lock->service_.get());
  return lock;
}

gboolean InstanceLock::on_incoming(GSocketService*, GSocketConnection*, GObject*, gpointer data) {
  auto* lock = static_cast<InstanceLock*>(data);
  if (lock->activated_) lock->activated_();
  return FALSE;  // the connection closes; it carries nothing else
}

}  // namespace quenbry::gtk
