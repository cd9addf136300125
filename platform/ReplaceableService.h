#pragma once
// A platform service with one real implementation that a test may replace for a while.
// Interface derives from ReplaceableService<Interface> and defines Interface::real(), the
// real implementation; current() is what code uses.
template <class Interface> class ReplaceableService {
public:
    // The installed service, else the real one.
    static Interface &current() { return s_installed ? *s_installed : Interface::real(); }
    // Installs a service (not owned); nullptr goes back to the real one.
    static void install(Interface *service) { s_installed = service; }

private:
    static inline Interface *s_installed = nullptr;
};
