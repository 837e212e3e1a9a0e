#pragma once

struct zxArray_tag;

namespace kelvo::factory {

// An "any" argument: the caller's array, passed on as it is.
class zxArrayProxy {
public:
    explicit zxArrayProxy(zxArray_tag* array) : array_(array) {}
    zxArray_tag* get() const { return array_; }

private:
    zxArray_tag* array_;
};

}  // namespace kelvo::factory
