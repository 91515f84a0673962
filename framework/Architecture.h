/*
 * Connects game code through one central object per architecture type. The first call to
 * Interface() builds it: Init registers the parts, the patch may add to them, and then models and
 * after them systems are initialised. Registering a model or system, or sending a command or
 * query, first gives that object its architecture pointer, which its own lookups and sends then go
 * through. Deinit undoes this in reverse order of roles. The capability templates are declared
 * early and defined at the end, where IArchitecture is complete.
 */
#pragma once
// The architecture: one registry of models (state), systems (logic) and utilities (services) per
// concrete architecture type, with its own typed event bus and a command/query dispatcher.
// Roles are small capability interfaces; their operations are member templates that forward to
// the architecture the object belongs to, so only a role that has the capability can use it.
#include <functional>
#include <memory>
#include <type_traits>
#include <typeindex>
#include <utility>

#include "framework/IOCContainer.h"
#include "framework/TypeEventSystem.h"

class IArchitecture;

// The capabilities inherit this virtually, so a role that combines several of them still has a
// single GetArchitecture to implement.
class IBelongToArchitecture {
public:
    virtual ~IBelongToArchitecture() = default;
    virtual IArchitecture* GetArchitecture() const = 0;
};

class ICanSetArchitecture {
public:
    virtual ~ICanSetArchitecture() = default;
    virtual void SetArchitecture(IArchitecture* architecture) = 0;
};

// Init does not set the flag by contract: whoever calls Init calls SetInitialized(true)
// afterwards, as Architecture does.
class ICanInit {
public:
    virtual ~ICanInit() = default;
    virtual bool Initialized() const = 0;
    virtual void SetInitialized(bool value) = 0;
    virtual void Init() = 0;
    virtual void Deinit() = 0;
};

// A marker without operations. Utilities are given no architecture pointer and take no part in
// initialisation or teardown.
class IUtility {
public:
    virtual ~IUtility() = default;
};

template <class TResult = void>
class ICommand;
template <class TResult>
class IQuery;

class ICanGetModel : public virtual IBelongToArchitecture {
public:
    template <class T>
    T* GetModel() const;
};
class ICanGetSystem : public virtual IBelongToArchitecture {
public:
    template <class T>
    T* GetSystem() const;
};
class ICanGetUtility : public virtual IBelongToArchitecture {
public:
    template <class T>
    T* GetUtility() const;
};
class ICanRegisterEvent : public virtual IBelongToArchitecture {
public:
    template <class T>
    CustomUnRegister RegisterEvent(Action<T> onEvent) const;
    template <class T>
    void UnRegisterEvent(const Action<T>& onEvent) const;
};
class ICanSendCommand : public virtual IBelongToArchitecture {
public:
    template <class T>
    void SendCommand() const;
    // For a command without a result this overload matches the concrete type exactly. A command
    // with a result fails the constraint and goes to the overload below, which returns the value.
    template <class T>
        requires std::is_base_of_v<ICommand<void>, T>
    void SendCommand(T& command) const;
    template <class TResult>
    TResult SendCommand(ICommand<TResult>& command) const;
};
class ICanSendEvent : public virtual IBelongToArchitecture {
public:
    template <class T>
    void SendEvent() const;
    template <class T>
    void SendEvent(const T& e) const;
};
class ICanSendQuery : public virtual IBelongToArchitecture {
public:
    template <class TResult>
    TResult SendQuery(IQuery<TResult>& query) const;
};

// Presentation code: panels, board pieces, game states, components.
class IController : public virtual ICanSendCommand,
                    public virtual ICanGetSystem,
                    public virtual ICanGetModel,
                    public virtual ICanRegisterEvent,
                    public virtual ICanSendQuery,
                    public virtual ICanGetUtility,
                    public virtual ICanSendEvent {};

// Systems can reach models, utilities and other systems and both send and receive events, but they
// have no way to send commands or queries. Calling a missing capability does not compile.
class ISystem : public virtual ICanSetArchitecture,
                public virtual ICanGetModel,
                public virtual ICanGetUtility,
                public virtual ICanRegisterEvent,
                public virtual ICanSendEvent,
                public virtual ICanGetSystem,
                public virtual ICanInit {};

// Models see the least: they can use utilities and announce changes by event, but cannot look up
// systems or other models or listen for events.
class IModel : public virtual ICanSetArchitecture,
               public virtual ICanGetUtility,
               public virtual ICanSendEvent,
               public virtual ICanInit {};

// Commands may start further commands and queries and send events, but cannot register for events,
// which fits an object that may live only for one call.
template <class TResult>
class ICommand : public virtual ICanSetArchitecture,
                 public virtual ICanGetSystem,
                 public virtual ICanGetModel,
                 public virtual ICanGetUtility,
                 public virtual ICanSendEvent,
                 public virtual ICanSendCommand,
                 public virtual ICanSendQuery {
public:
    virtual TResult Execute() = 0;
};

// Queries can read models and systems and ask other queries, but have neither commands nor events
// at their disposal.
template <class TResult>
class IQuery : public virtual ICanSetArchitecture,
               public virtual ICanGetModel,
               public virtual ICanGetSystem,
               public virtual ICanSendQuery {
public:
    virtual TResult Do() = 0;
};

class IArchitecture {
public:
    virtual ~IArchitecture() = default;

    template <class T>
    void RegisterSystem(std::shared_ptr<T> system) {
        // The pointer is set before OnRegistered, because that may run Init at once, and Init may
        // already look up other parts.
        system->SetArchitecture(this);
        // The container is keyed by T, and GetSystem asks with its own T. A system registered
        // under an interface type has to be looked up by that interface.
        Container().template Register<T>(system);
        OnRegistered(system.get());
    }
    template <class T>
    void RegisterModel(std::shared_ptr<T> model) {
        model->SetArchitecture(this);
        Container().template Register<T>(model);
        OnRegistered(model.get());
    }
    template <class T>
    void RegisterUtility(std::shared_ptr<T> utility) {
        Container().template Register<T>(std::move(utility));
    }

    template <class T>
    T* GetSystem() const {
        return Container().template Get<T>();
    }
    template <class T>
    T* GetModel() const {
        return Container().template Get<T>();
    }
    template <class T>
    T* GetUtility() const {
        return Container().template Get<T>();
    }

    // Commands without a result pass through the virtual ExecuteCommand, so an architecture can
    // override that to act around each of them. Commands with a result are executed directly by
    // the overload below and do not reach it.
    template <class T>
        requires std::is_base_of_v<ICommand<void>, T>
    void SendCommand(T& command) {
        ExecuteCommand(static_cast<ICommand<void>&>(command));
    }
    template <class TResult>
    TResult SendCommand(ICommand<TResult>& command) {
        command.SetArchitecture(this);
        return command.Execute();
    }
    template <class TResult>
    TResult SendQuery(IQuery<TResult>& query) {
        // Set on each send, since Do may look up models or systems straight away.
        query.SetArchitecture(this);
        return query.Do();
    }

    template <class T>
    void SendEvent() {
        Events().template Send<T>();
    }
    template <class T>
    void SendEvent(const T& e) {
        Events().template Send<T>(e);
    }
    template <class T>
    CustomUnRegister RegisterEvent(Action<T> onEvent) {
        return Events().template Register<T>(std::move(onEvent));
    }
    // Pass the Action that was registered or a copy of it. Two Actions built separately from the
    // same lambda hold different pointers and compare unequal.
    template <class T>
    void UnRegisterEvent(const Action<T>& onEvent) {
        Events().template UnRegister<T>(onEvent);
    }

    virtual void Deinit() = 0;

protected:
    virtual IOCContainer& Container() = 0;
    virtual const IOCContainer& Container() const = 0;
    virtual TypeEventSystem& Events() = 0;
    // A model or system registered after initialisation is initialised at once.
    virtual void OnRegistered(ICanInit* registered) = 0;
    // An override has to set the architecture before executing, or call this version, because the
    // command's lookups go through that pointer.
    virtual void ExecuteCommand(ICommand<void>& command) {
        command.SetArchitecture(this);
        command.Execute();
    }
};

// The root of a concrete architecture T; exactly one live instance per T, made on first access.
template <class T>
class Architecture : public IArchitecture {
public:
    // Called with the new instance after Init and before models and systems are initialised.
    static std::function<void(T&)>& OnRegisterPatch() {
        // The default does nothing. To have an effect, a patch must be assigned before the first
        // access builds the instance.
        static std::function<void(T&)> patch = [](T&) {};
        return patch;
    }

    // Never returns null after a successful build; a call after Deinit builds a fresh instance
    // with newly registered parts.
    static IArchitecture* Interface() {
        if (!Slot()) MakeSureArchitecture();
        return Slot().get();
    }

    static void MakeSureArchitecture() {
        if (Slot()) return;
        // Stored before Init, so code inside initialisation that reads Interface() gets this one.
        Slot() = std::make_unique<T>();
        // Access is checked against the pointer's type, so going through the base lets T keep its
        // Init override protected or private.
        Architecture<T>* arch = Slot().get();
        arch->Init();
        // An empty std::function throws when called, so a patch that was reset to nothing is
        // skipped.
        if (OnRegisterPatch()) OnRegisterPatch()(*Slot());
        // All models found here are ready before the first system starts, so a system's Init can
        // read model state. The flag check leaves out parts that were already initialised.
        for (IModel* m : arch->mContainer.template GetInstancesByType<IModel>()) {
            if (!m->Initialized()) {
                m->Init();
                m->SetInitialized(true);
            }
        }
        for (ISystem* s : arch->mContainer.template GetInstancesByType<ISystem>()) {
            if (!s->Initialized()) {
                s->Init();
                s->SetInitialized(true);
            }
        }
        // Set last: until then OnRegistered leaves new parts alone, and the loops above initialise
        // what Init and the patch registered.
        arch->mInited = true;
    }

    // Tears the architecture down: systems, then models, then the registry; the next access
    // makes a new instance.
    void Deinit() override {
        OnDeinit();
        // The instance is still in its slot and the registry still filled, so a system can reach
        // its models while shutting down. Parts that were never initialised are passed over.
        for (ISystem* s : mContainer.template GetInstancesByType<ISystem>())
            if (s->Initialized()) s->Deinit();
        for (IModel* m : mContainer.template GetInstancesByType<IModel>())
            if (m->Initialized()) m->Deinit();
        // Cleared only after both loops, since the pointers they use come from this container.
        mContainer.Clear();
        // Kept alive until the next instance is made: the caller may still be running on it.
        Retired() = std::move(Slot());
    }

    bool Inited() const { return mInited; }

protected:
    // The place to register models, systems and utilities. Their own Init has not run yet at this
    // point, so their state should not be read here.
    virtual void Init() = 0;
    virtual void OnDeinit() {}

    IOCContainer& Container() override { return mContainer; }
    const IOCContainer& Container() const override { return mContainer; }
    TypeEventSystem& Events() override { return mTypeEventSystem; }
    void OnRegistered(ICanInit* registered) override {
        // During the build this returns early and MakeSureArchitecture does the work in the right
        // order. Later registrations are initialised here, so whatever their Init needs must
        // already be registered.
        if (!mInited || !registered) return;
        registered->Init();
        registered->SetInitialized(true);
    }

private:
    // A static inside a static member of the template, so each T has its own slot, empty until the
    // first access.
    static std::unique_ptr<T>& Slot() {
        static std::unique_ptr<T> instance;
        return instance;
    }
    // Holds at most one torn-down instance; the next Deinit that moves one in destroys the one
    // before.
    static std::unique_ptr<T>& Retired() {
        static std::unique_ptr<T> retired;
        return retired;
    }

    bool mInited = false;
    IOCContainer mContainer;
    TypeEventSystem mTypeEventSystem;
};

// Holds its architecture and the initialised flag; Init runs OnInit, Deinit runs OnDeinit.
template <class Role>
class ArchitectureMember : public Role {
public:
    IArchitecture* GetArchitecture() const override { return mArchitecture; }
    // Called on registration, before Init.
    void SetArchitecture(IArchitecture* a) override { mArchitecture = a; }
    bool Initialized() const override { return mInitialized; }
    void SetInitialized(bool v) override { mInitialized = v; }
    // Derived classes override OnInit and OnDeinit, and the initialised flag is left to the
    // caller.
    void Init() override { OnInit(); }
    void Deinit() override { OnDeinit(); }

protected:
    virtual void OnDeinit() {}
    virtual void OnInit() = 0;

private:
    // Null until registration, so lookups and events must wait for OnInit and cannot be used in a
    // constructor.
    IArchitecture* mArchitecture = nullptr;
    bool mInitialized = false;
};

class AbstractSystem : public ArchitectureMember<ISystem> {};
class AbstractModel : public ArchitectureMember<IModel> {};

// Base for concrete commands, which only supply OnExecute. The pointer is set on each send, so one
// command object can be sent again, and it is null before the first send.
template <class TResult = void>
class AbstractCommand : public ICommand<TResult> {
public:
    IArchitecture* GetArchitecture() const override { return mArchitecture; }
    void SetArchitecture(IArchitecture* a) override { mArchitecture = a; }
    TResult Execute() override { return OnExecute(); }

protected:
    virtual TResult OnExecute() = 0;

private:
    IArchitecture* mArchitecture = nullptr;
};

// The same arrangement for queries: OnDo computes the answer, and the architecture is available to
// it once the query is sent.
template <class TResult>
class AbstractQuery : public IQuery<TResult> {
public:
    IArchitecture* GetArchitecture() const override { return mArchitecture; }
    void SetArchitecture(IArchitecture* a) override { mArchitecture = a; }
    TResult Do() override { return OnDo(); }

protected:
    virtual TResult OnDo() = 0;

private:
    IArchitecture* mArchitecture = nullptr;
};

// Capability operations.
template <class T>
T* ICanGetModel::GetModel() const {
    // Like the forwards below, this needs a non-null architecture. Models and systems get theirs
    // on registration and commands and queries when sent, while a controller has no setter in its
    // role and must supply GetArchitecture itself.
    return GetArchitecture()->template GetModel<T>();
}
template <class T>
T* ICanGetSystem::GetSystem() const {
    return GetArchitecture()->template GetSystem<T>();
}
template <class T>
T* ICanGetUtility::GetUtility() const {
    return GetArchitecture()->template GetUtility<T>();
}
template <class T>
CustomUnRegister ICanRegisterEvent::RegisterEvent(Action<T> onEvent) const {
    return GetArchitecture()->template RegisterEvent<T>(std::move(onEvent));
}
template <class T>
void ICanRegisterEvent::UnRegisterEvent(const Action<T>& onEvent) const {
    GetArchitecture()->template UnRegisterEvent<T>(onEvent);
}
template <class T>
void ICanSendCommand::SendCommand() const {
    // T must be constructible without arguments. The command is a named local because sending
    // takes a non-const reference, and it is gone once the call returns.
    T command{};
    GetArchitecture()->SendCommand(command);
}
template <class T>
    requires std::is_base_of_v<ICommand<void>, T>
void ICanSendCommand::SendCommand(T& command) const {
    GetArchitecture()->SendCommand(command);
}
template <class TResult>
TResult ICanSendCommand::SendCommand(ICommand<TResult>& command) const {
    // The result type is deduced from the command's ICommand base, so callers need not spell it
    // out.
    return GetArchitecture()->SendCommand(command);
}
template <class T>
void ICanSendEvent::SendEvent() const {
    GetArchitecture()->template SendEvent<T>();
}
template <class T>
void ICanSendEvent::SendEvent(const T& e) const {
    GetArchitecture()->template SendEvent<T>(e);
}
template <class TResult>
TResult ICanSendQuery::SendQuery(IQuery<TResult>& query) const {
    return GetArchitecture()->template SendQuery<TResult>(query);
}
