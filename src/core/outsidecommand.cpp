/*
 * Builds and reads the single line another invocation sends to the running copy;
 * outsideCommandLine only writes a token that parseOutsideCommand accepts, since both check it
 * with isActivationToken.
 */
#include "outsidecommand.h"

#include <algorithm>

namespace hanapot {
namespace {

constexpr QStringView TokenPrefix = u" token=";
constexpr qsizetype MaxTokenLength = 256;

bool opensWindow(QStringView name)
{
    return name == u"popup" || name == u"search";
}

bool isKnown(QStringView name)
{
    return opensWindow(name) || name == u"show" || name == u"quit";
}

} // namespace

bool isActivationToken(QStringView token)
{
    // Characters 0x21 to 0x7E only, so no blank or control character can get through.
    return !token.isEmpty() && token.size() <= MaxTokenLength &&
           std::all_of(token.begin(), token.end(),
                       [](QChar c) { return c.unicode() > 0x20 && c.unicode() < 0x7F; });
}

QString outsideCommandLine(const OutsideCommand &command)
{
    // An unusable token is dropped and the command is sent without it.
    if (opensWindow(command.name) && isActivationToken(command.activationToken))
        return command.name + TokenPrefix + command.activationToken;
    return command.name;
}

std::optional<OutsideCommand> parseOutsideCommand(QStringView line)
{
    const qsizetype tokenAt = line.indexOf(TokenPrefix);
    OutsideCommand command;
    command.name = (tokenAt < 0 ? line : line.left(tokenAt)).toString();
    if (!isKnown(command.name))
        return std::nullopt;
    if (tokenAt >= 0) {
        // Everything after the first prefix is the token; since a token holds no blank, a second
        // prefix makes it invalid.
        const QStringView token = line.mid(tokenAt + TokenPrefix.size());
        if (!opensWindow(command.name) || !isActivationToken(token))
            return std::nullopt;
        command.activationToken = token.toString();
    }
    return command;
}

} // namespace hanapot
