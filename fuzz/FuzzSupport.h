#pragma once
// What every fuzz target shares: the application object Qt wants for its image readers,
// and one scratch folder per process where targets that read files put their input.
#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>

namespace fuzz {

// Creates the QCoreApplication once (idempotent).
void initQt();
// This process's scratch folder, made on first use and removed at exit; ends with '/'.
QString scratchFolder();
// Writes the bytes to scratchFolder() + name (replacing it) and returns the path.
QString writeScratch(const QString &name, const std::uint8_t *data, std::size_t size);
// Stops the run with a message on standard error (libFuzzer and the replay both see a crash).
[[noreturn]] void fail(const char *what, const QString &detail = {});

} // namespace fuzz
