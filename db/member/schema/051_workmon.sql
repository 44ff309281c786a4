-- The statement rows (workmon) follow the daily wage rows (workday): after every
-- insert, update or delete of workday the statement rows of the affected
-- (member, company, month, site, subcontract, customer, trade, worker) are
-- computed again from that month's daily rows.
--   wmil             days with work units (a day with 0 units is not counted)
--   wmtwor1..8       sum of the month's units per work kind (wdwor1..8)
--   wmwor1..31       units of each day (all kinds together)
--   wmkum, wmsd1..3, wmgj1..3, wmgab, wmju   sums of the daily amounts
--   wmupr            follows the daily rate of the month's last day until a
--                    user enters one by hand; then it is the user's
--   wmbkum, wmykum, wmgkum   insurance amounts, entered by hand, never touched
-- A statement row with no daily rows left is deleted. Missing subcontract,
-- customer or trade codes count as empty text. Daily rows whose date is not
-- eight digits belong to no month and are left out.

-- wmuprauto holds the rate last computed: a wmupr that differs from it was
-- entered by the user and is kept.
alter table workmon add column if not exists wmuprauto numeric;

create type pomini_workmon_key as (
    member_mid text,
    comcode text,
    month text,
    scode text,
    sucode text,
    ccode text,
    ocode text,
    juno text
);
