#pragma once
// Everything of the host SDK's run-time namespace.
#include "varnel/Allocator.h"
#include "varnel/Configuration.h"
#include "varnel/Containers.h"
#include "varnel/Enum.h"
#include "varnel/Geometry.h"
#include "varnel/Handle.h"
#include "varnel/Object.h"
#include "varnel/Plugin.h"
#include "varnel/Result.h"
#include "varnel/Stream.h"
#include "varnel/String.h"
#include "varnel/Xml.h"
