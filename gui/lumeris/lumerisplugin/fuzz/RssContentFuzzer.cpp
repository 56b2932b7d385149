// libFuzzer target for the reader of the news feed's HTML fragments: every
// input is read as an item's description and as its date (the reader is
// compiled in, so the fuzz tree need not build the whole Lumeris module).
// The address, link and alternative text are pieces of the input that stop
// before a quotation mark; the teaser is a piece of the input too.

#include "lumerisitems/RssContentParser.h"

#include <veldrafuzz/FuzzSupport.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    veldrafuzz::quietLogs();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const korv::RssContentParser parser;
    const QString html = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    for (const QString& part : {parser.image(html), parser.link(html), parser.title(html)}) {
        if (part.contains(QLatin1Char('"')) || !html.contains(part))
            std::abort();
    }
    if (!html.contains(parser.description(html)))
        std::abort();
    parser.date(html);
    return 0;
}
