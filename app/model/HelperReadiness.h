#pragma once

namespace corvanta {

// What the service manager reports for one of the application's jobs. `serviceManagerAbsent`
// is this platform's own answer: no service manager runs, so no job can start.
enum class ServiceStatus { notRegistered, enabled, requiresApproval, notFound, serviceManagerAbsent };

// How far a job (the privileged helper or a login agent) is from being usable.
enum class HelperReadiness { ready, needsApproval, notInstalled, unavailable };

HelperReadiness readinessFor(ServiceStatus status);

}  // namespace corvanta
