#pragma once
// Reading a document at an address as text, waiting for the whole answer at
// most a time-out. Raises vb::Error on any failure (no answer, time-out,
// an error status, an answer longer than the reader takes).
#include <QtCore/QString>
#include <functional>

namespace net {

// Number of the error raised for an answer longer than maxOctets (the
// reading stops there).
inline constexpr long ErrAnswerTooLong = 35762;

QString ReadUrl(const QString& adresse, int delaiMs = 60000, qint64 maxOctets = 1 << 20);
// Cancels the reading in progress (a window closing); it then raises.
void Cancel();
// Replaces the network (tests); an empty handler restores it.
void SetReadHandler(std::function<QString(const QString&, int)> handler);

}  // namespace net
