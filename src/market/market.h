#pragma once

// What other features may use of the AI market: its records, its state holder and the
// generation control of a card panel.

#include "market/ai_market_bloc.h"
#include "market/card_generation_control.h"
#include "market/card_search.h"
#include "market/generation_stream_handler.h"
#include "market/market_records.h"
