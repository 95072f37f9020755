/*
 * Runs one echo through the subclass, then reports the reply size; a failed send reports nothing.
 */
#include "core/net/EchoClient.h"

Status EchoClient::ping()
{
    int bytes = 0;
    const Status sent = echo(bytes);
    if (!sent)
        return sent;
    if (m_onReply)
        m_onReply(bytes);
    return Status::Ok();
}
