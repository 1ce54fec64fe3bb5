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

// A /proc or /sys file, which reports its size as 0 and is read to its end.
QByteArray ReadAll(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

std::string_view View(const QByteArray& bytes) { return {bytes.constData(), static_cast<std::size_t>(bytes.size())}; }

std::optional<std::uint64_t> Number(const QByteArray& bytes) {
  bool ok = false;
  const qulonglong value = bytes.trimmed().toULongLong(&ok);
  return ok ? std::optional<std::uint64_t>(value) : std::nullopt;
}

// The soft limit, which is what an allocation meets; nothing when there is none.
std::optional<std::uint64_t> SoftLimit(int resource) {
  rlimit limit{};
  if (getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return std::nullopt;
  return limit.rlim_cur;
}

// The memory limit of the cgroup (v2) that the process is in, and what the group uses.
std::optional<step::Limit> ControlGroupLimit() {
  const QByteArray membership = ReadAll(QStringLiteral("/proc/self/cgroup"));
  for (const QByteArray& line : membership.split('\n')) {
    if (!line.startsWith("0::")) continue;
    const QString folder = QStringLiteral("/sys/fs/cgroup") + QString::fromUtf8(line.mid(3));
    const auto max = Number(ReadAll(folder + QStringLiteral("/memory.max")));  // "max" when unlimited
    const auto current = Number(ReadAll(folder + QStringLiteral("/memory.current")));
    if (max && current) return step::Limit{*max, *current};
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::uint64_t> MemoryRoom() {
  const QByteArray status = ReadAll(QStringLiteral("/proc/self/status"));
  std::vector<step::Limit> limits;
  const auto addLimit = [&](int resource, std::string_view field) {
    const auto limit = SoftLimit(resource);
    const auto used = step::ProcKilobytes(View(status), field);
    if (limit && used) limits.push_back({*limit, *used});
  };
  addLimit(RLIMIT_AS, "VmSize");
  addLimit(RLIMIT_DATA, "VmData");
  if (const auto group = ControlGroupLimit()) limits.push_back(*group);
  return step::Room(step::ProcKilobytes(View(ReadAll(QStringLiteral("/proc/meminfo"))), "MemAvailable"), limits);
}

#else

std::optional<std::uint64_t> MemoryRoom() { return std::nullopt; }

#endif

}  // namespace ui
