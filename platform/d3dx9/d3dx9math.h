// D3DX quaternion spline helpers: squad setup and evaluation.
#pragma once

#include "platform/win32/types.h"

struct D3DXQUATERNION {
  FLOAT x, y, z, w;
};

// Control points for a squad segment from Q1 to Q2 with neighbours Q0 and Q3.
// Q0, Q2 and Q3 are first sign-adjusted onto the hemisphere of their
// predecessor (Q0 against Q1, Q2 against Q1, Q3 against the adjusted Q2), then
//   A = q1·exp(-(ln(q1⁻¹·q2) + ln(q1⁻¹·q0)) / 4)
//   B = q2·exp(-(ln(q2⁻¹·q3) + ln(q2⁻¹·q1)) / 4)
//   C = q2
// Products here are Hamilton products (a·b applies b's rotation in a's
// frame), the convention of the engine's quaternions; D3DX's own
// documentation writes its product in the reverse order.
void D3DXQuaternionSquadSetup(D3DXQUATERNION* pAOut, D3DXQUATERNION* pBOut, D3DXQUATERNION* pCOut,
                              const D3DXQUATERNION* pQ0, const D3DXQUATERNION* pQ1, const D3DXQUATERNION* pQ2,
                              const D3DXQUATERNION* pQ3);

// Slerp(Slerp(Q1, C, t), Slerp(A, B, t), 2t(1 - t)), each slerp along the
// shorter arc. Returns pOut, which may alias any input.
D3DXQUATERNION* D3DXQuaternionSquad(D3DXQUATERNION* pOut, const D3DXQUATERNION* pQ1, const D3DXQUATERNION* pA,
                                    const D3DXQUATERNION* pB, const D3DXQUATERNION* pC, FLOAT t);
