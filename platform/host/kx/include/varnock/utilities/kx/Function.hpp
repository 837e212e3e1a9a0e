#pragma once

#include <memory>
#include <string>

#include "kelvo/CallScope.hpp"
#include "kelvo/KvsInfo.hpp"
#include "kelvo/KvsMethodSignature.hpp"

namespace varnock::utilities::kx {

// The description of one host package function, run by a function object of type F.
template <class F>
class Function : public kelvo::KvsMethodInfo {
public:
    // The signature is complete once made: F declares it.
    explicit Function(std::string name)
        : name_(std::move(name)),
          function_(new F),
          signature_(kelvo::KvsMethodSignature::createMethodSignature()) {
        function_->defineSignature(signature_.get());
    }

    char const* getName() const override { return name_.c_str(); }
    kelvo::KvsMethodSignature* getMethodSignature() const override { return signature_.get(); }
    void invoke(kelvo::KvsClient* /*client*/, int& nlhs, kelvo::KvsValue* out, int nrhs,
                kelvo::KvsValue const* in) override {
        kelvo::CallScope const call;
        function_->invoke(nlhs, out, nrhs, in);
    }

private:
    struct Release {
        void operator()(kelvo::KvsMethodSignature* signature) const { signature->release(); }
    };

    std::string name_;
    std::unique_ptr<F> function_;
    std::unique_ptr<kelvo::KvsMethodSignature, Release> signature_;
};

}  // namespace varnock::utilities::kx
