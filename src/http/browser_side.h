#pragma once
// The proxy's side of a browser connection: read its one request, write the
// answer, close. The caller owns the stream and calls these in that order.
#include <string>
#include <vector>

#include "http/message.h"
#include "http/tcp_stream.h"

namespace qg {

// The most a request's head may take, and the most its body may: a page of
// the game never sends more, and any web site can send a request here.
inline constexpr std::size_t requestPartLimit = 1024 * 1024;

// The request and its body. A failure of the stream while reading is given as
// a read failure (reset, closed, or other with its text), never raised. A head
// or a body larger than the limit is the failure tooLarge, "its head is larger
// than 1048576 bytes" or the same of its body, read no further than the limit:
// a body whose length says more is not read at all.
ReadResult<Request> receiveHTTP(TcpStream& stream);

// The method, target and headers of a request head given as its lines (without
// their line ends); the body is left empty.
ReadResult<Request> parseRequestHead(const std::vector<std::string>& lines);

// Writes the status line, the headers and the body, adding nothing: the end of
// the body is the end of the connection.
void respondHTTP(TcpStream& stream, const Response& answer);

// Closes the connection so that the browser receives the whole answer.
void closeHttpStream(TcpStream& stream);

}  // namespace qg
