#pragma once

#include <coretools/coretools_export.h>

#include <QString>
#include <QStringList>

#include <functional>

namespace korv {

/// What the program tells its user, in its window, of its own files that it
/// leaves alone or cannot read: a settings file or its lock file, a store or
/// a file SQLite keeps beside it, the log, the user file (a pipe, a device,
/// a link to one, a folder, a file larger than its kind ever is, a file that
/// does not read). Whoever refuses such a file logs why, as before, and
/// hands a text for the user (naming the file, saying why and what the
/// program does without it) to `tell`.
///
/// - `tell` may be called from any thread, also before the program has a
///   window: a text told before a receiver is set is kept and handed to the
///   receiver as it is set, in the order told. A text told before (the same
///   words) is told no more: the user hears of each refusal once a run.
/// - `setReceiver` sets who shows the texts (null: nobody; the texts told
///   meanwhile are kept for the next). The receiver is called on the thread
///   that tells, or that sets it, one text at a time; it must not tell.
/// - `told` lists every text told so far, in order.
class CORETOOLS_EXPORT OwnFileNotices
{
public:
    using Receiver = std::function<void(const QString&)>;

    OwnFileNotices() = delete;

    static void tell(const QString& text);
    static void setReceiver(Receiver receiver);
    static QStringList told();
};

} // namespace korv
