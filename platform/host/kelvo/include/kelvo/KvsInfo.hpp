#pragma once

// The descriptions the class system asks about classes, methods, properties and enumerators.
// Each answer not overridden is the class system's own default.

#include <cstddef>
#include <string>
#include <vector>

#include "kelvo/Interned.hpp"
#include "kelvo/KvsValue.hpp"

namespace kelvo {

class KvsClass;
class KvsInterface;
class KvsMethodSignature;

// Frees storage of the class system's allocator.
void utFree(void* storage) noexcept;

namespace testing {
// Lets the next `successes` description allocations succeed and fails the one after; a negative
// count turns the failure off.
void failDescriptionAllocationAfter(long successes);
}  // namespace testing

// Zero-filled storage from calloc; the host's out-of-memory exception when there is none.
void* allocateDescription(std::size_t size);

struct ExtendedAccess {
    int access = 0;
    std::vector<std::string> allowed;
    std::vector<std::string> denied;
};

class KvsClassInfo {
public:
    static void* operator new(std::size_t size) { return allocateDescription(size); }
    static void operator delete(void* storage) noexcept { utFree(storage); }

    virtual ~KvsClassInfo() = default;

    virtual char const* getName() const = 0;
    virtual char const* getDescription() const { return nullptr; }
    virtual char const* getDetailedDescription() const { return getDescription(); }
    virtual void defineClass(KvsClass* cls, KvsClient* client) = 0;
    virtual void* getDefinitionExtras() const { return nullptr; }
    virtual void destroyInstance(void* /*native*/) {}
    virtual void updateInstance(void* /*native*/) {}
    virtual bool supportsInstanceUpdates() const { return true; }
    virtual bool isHandleBased() const { return true; }
    virtual bool isEnumeration() const { return false; }
    virtual bool isAbstract() const { return false; }
    virtual bool isConstructedOnLoad() const { return true; }
    virtual void addEnumerators(KvsClass* /*cls*/, KvsClient* /*client*/) {}

    virtual int getAccess() const { return 0; }
    virtual int getConnectAccess() const { return 0; }
    virtual int getConnectivity() const { return 0; }
    virtual int getArrayNature() const { return 0; }
    virtual bool isHidden() const { return false; }
    virtual bool isCompatibleInexactProperties() const { return false; }
    virtual bool isFullNameDisplayed() const { return false; }
    virtual bool isHandleCompatible() const { return false; }
    virtual bool useClassDefaultsOnLoad() const { return false; }
    virtual bool isSealed() const { return false; }
    virtual bool isPropertyTruncationAllowed() const { return false; }
    virtual bool arePropertiesCaseInsensitive() const { return false; }
    virtual bool areClassFunctionsAllowed() const { return false; }
    virtual bool areExtensionMethodsAllowed() const { return false; }
    virtual bool usesRootRecords() const { return false; }
    virtual bool doEventsHaveSeparateNamespace() const { return false; }
    virtual bool doesInexactPropertyNameIssueWarning() const { return false; }
    virtual bool usesCustomChildrenList() const { return false; }
    virtual bool allowInstanceUpdates() const { return false; }
    virtual bool isIDConsistent() const { return false; }
    virtual bool areChildrenSaved() const { return true; }
    virtual bool isDestructible() const { return true; }
    virtual bool isLocked() const { return true; }
    virtual bool isInstanceLeaf() const { return getConnectivity() == 0 || getConnectivity() == 2; }
    virtual void* getModule() const { return nullptr; }
    virtual void classIsAbstract() {}
};

class KvsMethodInfo {
public:
    static void* operator new(std::size_t size) { return allocateDescription(size); }
    static void operator delete(void* storage) noexcept { utFree(storage); }

    virtual ~KvsMethodInfo() = default;

    virtual char const* getName() const = 0;
    virtual char const* getDescription() const { return nullptr; }
    virtual bool isLookupScope() const { return true; }
    virtual char const* getDetailedDescription() const { return nullptr; }
    virtual int getMemberAccess() const { return 0; }
    virtual ExtendedAccess getExtendedAccess() const { return {getMemberAccess(), {}, {}}; }
    virtual KvsMethodSignature* getMethodSignature() const = 0;
    // in[0] is self for methods; out[0] receives the one output.
    virtual void invoke(KvsClient* client, int& nlhs, KvsValue* out, int nrhs,
                        KvsValue const* in) = 0;
    virtual bool isFirstArgDispatch() const { return true; }
    virtual bool isStatic() const { return false; }
    virtual bool isAbstract() const { return false; }
    virtual bool isSealed() const { return false; }
    virtual bool isExplicit() const { return false; }
    virtual bool doesMethodOverrideAllSignatures() const { return false; }
    virtual bool isVisible() const { return true; }
    virtual bool isLocked() const { return true; }
    virtual bool isDestructible() const { return true; }
};

class KvsPropInfo {
public:
    virtual ~KvsPropInfo() = default;

    virtual char const* getName() const = 0;
    virtual char const* getDescription() const = 0;
    virtual char const* getDetailedDescription() const { return getDescription(); }
    virtual void* getDetailExtras() const { return nullptr; }
    virtual int getGetAccess() const { return 0; }
    virtual int getSetAccess() const { return 0; }
    virtual ExtendedAccess getExtendedGetAccess() const { return {getGetAccess(), {}, {}}; }
    virtual ExtendedAccess getExtendedSetAccess() const { return {getSetAccess(), {}, {}}; }
    virtual bool isHidden() const = 0;
    virtual bool isVisible() const = 0;
    virtual bool isConstant() const = 0;
    virtual bool isDependent() const = 0;
    virtual bool hasInternalDefault() const { return false; }
    virtual bool isWarnOnCopyError() const { return false; }
    virtual bool isNeverAmbiguous() const { return false; }
    virtual bool isWeakReference() const { return false; }
    virtual double getPartialMatchPriority() const { return 1.0; }
    virtual bool isDestructible() const { return true; }
    // The host type of the value, as a signature names it.
    virtual char const* getTypeName() const = 0;
    // The host reads and writes a property through these three; a value got is handed back to
    // releaseValue once the host is done with it.
    virtual void getValue(KvsInterface* object, KvsValue& value) = 0;
    virtual void setValue(KvsInterface* object, KvsValue value) = 0;
    virtual void releaseValue(KvsValue& value) = 0;
};

class KvsEnumInfo {
public:
    virtual ~KvsEnumInfo() = default;

    virtual char const* getName() const = 0;
    virtual char const* getDescription() const { return nullptr; }
    virtual char const* getDetailedDescription() const { return nullptr; }
    // The enumerator as a host object array; it stays the enumerator's.
    virtual zxArray_tag* getMemberObject() = 0;
    virtual bool isDestructible() const { return true; }
    virtual bool isHidden() const { return false; }
};

}  // namespace kelvo
