// Everything that a provider built on the framework includes: its
// components and models see no protocol message. The plug-in's entry point
// adds protocol_server_factory.h.
#pragma once

#include "platform/framework/diag.h"          // IWYU pragma: export
#include "platform/framework/path.h"          // IWYU pragma: export
#include "platform/framework/planmodifier.h"  // IWYU pragma: export
#include "platform/framework/provider.h"      // IWYU pragma: export
#include "platform/framework/schema.h"        // IWYU pragma: export
#include "platform/framework/tfsdk.h"         // IWYU pragma: export
#include "platform/framework/types.h"         // IWYU pragma: export
#include "platform/framework/validator.h"     // IWYU pragma: export
