// Statement text as the embedded database receives it: the tokenizer, then the Oracle dialect's
// rewriter. Both may refuse a text with DatabaseError; any other failure, a crash, a sanitizer
// report or an exception of another type, is a finding.
#include "erpdb/engine/Dialect.h"
#include "erpdb/engine/Tokenizer.h"

#include "DatabaseError.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString sql = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));

    try {
        const std::vector<norva::erpdb::Token> tokens = norva::erpdb::tokenize(sql);
        (void)norva::erpdb::joinTokens(tokens);
    } catch (const norva::db::DatabaseError &) { }

    // Which "?N" values are text holding no number: a fixed pattern derived from the text, so
    // that an input replays the same way.
    const auto nonNumericText = [size](int n) {
        return ((size_t(n) + size) & 1) != 0;
    };
    try {
        const norva::erpdb::Plan plan = norva::erpdb::translate(sql, nonNumericText);
        // A block calls only the server's procedures: any other is refused while translating.
        for (const norva::erpdb::BlockStep &step : plan.steps) {
            if (step.sql.isEmpty() && !norva::erpdb::isKnownProcedure(step.call.procedure)) {
                std::fprintf(stderr, "a block calls an unknown procedure: %s\n",
                             qPrintable(step.call.procedure));
                std::abort();
            }
        }
    } catch (const norva::db::DatabaseError &) { }
    return 0;
}
