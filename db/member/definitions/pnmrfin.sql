-- pnmrfin(member, company, date "yyyymmdd", site, start "hhmm"): card reads.
-- Rules:
--  * Only the calling member's rows (the member must be the session's member).
--  * Reads of card "00000000" or "ZZZZZZZZ" are never a worker's; reads of a
--    card no worker of the member and company holds stay untouched (pending)
--    and are taken by a later call once the card is registered.
--  * Arrival = the earliest pending arrival read of the date at the site: time,
--    photo, card (pliwdtime1) and the worker's subcontract/customer/trade codes.
--    An existing row keeps an earlier time; a row whose arrival a user chose
--    (a read in state "3") is left alone.
--  * Departure = the latest pending departure read after the arrival, from the
--    date up to the next day's start time (a night shift ending after midnight
--    belongs to the day it started). Same rules for earlier/later and "3".
--    A departure without an arrival gives a bare arrival row (no time).
--  * A changed arrival or departure resets the day's computed minutes.
--  * Reads cleared by a user (state empty) are pending again and come back.
--  * Codes longer than their columns name no site or company: nothing to prepare.
--  * Returns the number of reads taken; a second call returns 0 and changes nothing.
create or replace function pnmrfin(p_mid text, p_comcode text, p_date text, p_scode text, p_start text)
    returns integer
    language sql
    set search_path = pg_catalog, public
as $$
    select pomini_attach_reads(p_mid, case when length(p_comcode) > 2 then '' else p_comcode end,
                               p_date, case when length(p_scode) > 10 then '' else p_scode end,
                               p_start, false)
$$;

revoke all on function pnmrfin(text, text, text, text, text) from public;
grant execute on function pnmrfin(text, text, text, text, text) to pomini_members;
-- The rules, kept with the functions themselves (\df+ and pg_description show them).
comment on function pnmrfin(text, text, text, text, text) is
'pnmrfin(member, company, date yyyymmdd, site, start hhmm): card reads of the site and date become '
'arrival rows (pliworkday) and departure rows (ploworkday). Only the session''s own member. '
'Pending reads (state empty or 5-8) of cards held by a worker are taken and marked 1; reads of '
'unregistered cards stay pending until the card is registered. Arrival = earliest taken arrival '
'read (time, photo, card, worker''s codes) unless the row already has an earlier time or a user '
'chose the arrival (a read in state 3). Departure = latest taken departure read after the '
'arrival, up to the next day''s start time (night shifts), same rules; a departure alone gives '
'a bare arrival row. A changed row has its minutes computed again. A second call changes '
'nothing. Returns the number of reads taken.';
