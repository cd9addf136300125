#pragma once
// Playing time of a Standard MIDI File, worked out from its events: the time of the
// last event of the longest track, through the file's tempo map. The synthesizer
// behind the music player reports no length for MIDI, so the player asks this.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>

// Milliseconds from the start to the last event, or nothing when the bytes hold no
// MIDI header. A file whose tracks are cut short counts the events that are there.
// Accepts a bare "MThd" file and the RIFF "RMID" wrapper.
// Works in one pass over the events, whatever their number, with memory for one cursor
// per track only.
std::optional<std::int64_t> midiLengthMs(const QByteArray &bytes);
// The largest MIDI file that is read or played at all (8 MB; real songs take a few
// hundred KB). The synthesizer holds every event of the file in memory while it plays,
// about 25 bytes for each byte of a dense file: 8 MB of events stay under 250 MB.
constexpr qint64 MidiMaxFileBytes = qint64(8) << 20;
// Whether the first bytes of a file are those of a MIDI file ("MThd", or "RIFF" with
// "RMID" at 8).
bool looksLikeMidi(const QByteArray &head);
std::optional<std::int64_t> midiFileLengthMs(const QString &path);
