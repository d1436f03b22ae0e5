hlsl("
float4x4 MODEL_XFORM;
float4 main(float4 p : POSITION) : POSITION { return mul(p, MODEL_XFORM); }
")
