#include "ui/qt/memory_room.h"

#include "step/click_memory.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <string_view>
#include <vector>

#ifdef __linux__
#include <sys/resource.h>
#endif

namespace ui {

#ifdef __linux__

namespace {

// A /proc file, which reports its size as 0 and is read to its end.
QByteArray ReadAll(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

std::string_view View(const QByteArray& bytes) { return {bytes.constData(), static_cast<std::size_t>(bytes.size())}; }

// glibc's own type of a resource, which C++ does not make from an int.
using Resource = decltype(RLIMIT_AS);

// The soft limit, which is what an allocation meets; nothing when there is none.
std::optional<std::uint64_t> SoftLimit(Resource resource) {
  rlimit limit{};
  if (getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return std::nullopt;
  return limit.rlim_cur;
}

}  // namespace

std::optional<std::uint64_t> MemoryRoom() {
  const QByteArray status = ReadAll(QStringLiteral("/proc/self/status"));
  std::vector<step::Limit> limits;
  const auto addLimit = [&](Resource resource, std::string_view field) {
    const auto limit = SoftLimit(resource);
    const auto used = step::ProcKilobytes(View(status), field);
    if (limit && used) limits.push_back({*limit, *used});
  };
  addLimit(RLIMIT_AS, "VmSize");
  addLimit(RLIMIT_DATA, "VmData");
  return step::Room(step::ProcKilobytes(View(ReadAll(QStringLiteral("/proc/meminfo"))), "MemAvailable"), limits);
}

#else

std::optional<std::uint64_t> MemoryRoom() { return std::nullopt; }

#endif

}  // namespace ui
