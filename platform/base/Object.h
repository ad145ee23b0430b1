// The root of the classes that the extension main routine creates by name (NSObject). Protocols
// are separate interfaces; the host asks an object for the one its extension point needs.
#pragma once

namespace platform {

class Object {
  public:
    virtual ~Object() = default;
};

}  // namespace platform
