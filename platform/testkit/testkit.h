// GoogleTest helpers for the platform layer and the system code above it.
#pragma once
