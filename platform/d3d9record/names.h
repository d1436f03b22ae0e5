// Names of Direct3D 9 enumeration values for the call record.
#pragma once

#include <string>

#include "platform/d3d9/d3d9.h"

namespace d3d9record {

// Each gives the value's name, or its number when it has none.
std::string RenderStateName(D3DRENDERSTATETYPE value);
std::string StageStateName(D3DTEXTURESTAGESTATETYPE value);
std::string SamplerStateName(D3DSAMPLERSTATETYPE value);
std::string FormatName(D3DFORMAT value);
std::string PoolName(D3DPOOL value);
std::string PrimitiveName(D3DPRIMITIVETYPE value);
std::string ResourceTypeName(D3DRESOURCETYPE value);
std::string QueryTypeName(D3DQUERYTYPE value);
std::string DeviceTypeName(D3DDEVTYPE value);
std::string MultiSampleName(D3DMULTISAMPLE_TYPE value);
std::string CubeFaceName(D3DCUBEMAP_FACES value);
std::string BackBufferTypeName(D3DBACKBUFFER_TYPE value);
std::string FilterName(D3DTEXTUREFILTERTYPE value);
std::string StateBlockTypeName(D3DSTATEBLOCKTYPE value);
std::string TransformName(D3DTRANSFORMSTATETYPE value);

}  // namespace d3d9record
