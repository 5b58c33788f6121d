#pragma once

#include <stdexcept>
#include <string>

namespace PelkoOSC {

// Every failure the module raises derives from this, so an event-loop boundary can catch the
// whole family in one place.
class OSCError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Use of an absent object: a missing endpoint, a missing element of a bundle, the time tag of
// an argument that holds no bytes.
class NilObjectException : public OSCError
{
public:
    explicit NilObjectException(const std::string &what = "use of an absent object")
        : OSCError(what)
    { }
};

// A value that cannot be turned into what an argument's type needs.
class OSCConversionError : public OSCError
{
public:
    using OSCError::OSCError;
};

// A container that cannot be laid out as a packet (bundles nested beyond the limit).
class OSCEncodeError : public OSCError
{
public:
    using OSCError::OSCError;
};

} // namespace PelkoOSC
