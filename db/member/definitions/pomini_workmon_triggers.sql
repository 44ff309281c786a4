-- The triggers that keep workmon in step with workday (pomini_workmon_refresh).
create or replace function pomini_workmon_after_insert() returns trigger
    language plpgsql
    set search_path = pg_catalog, public
as $$
begin
    perform pomini_workmon_refresh(pomini_workmon_keys(array(select n::workday from new_rows n)));
    return null;
end
$$;

create or replace function pomini_workmon_after_update() returns trigger
    language plpgsql
    set search_path = pg_catalog, public
as $$
begin
    perform pomini_workmon_refresh(pomini_workmon_keys(
        array(select o::workday from old_rows o union all select n::workday from new_rows n)));
    return null;
end
$$;

create or replace function pomini_workmon_after_delete() returns trigger
    language plpgsql
    set search_path = pg_catalog, public
as $$
begin
    perform pomini_workmon_refresh(pomini_workmon_keys(array(select o::workday from old_rows o)));
    return null;
end
$$;

-- The triggers run as the owner: the keys come only from the rows the member's
-- own statement wrote (row-level security checked those), and skipping the
-- per-statement policy checks is most of the time saved. Members cannot call
-- the refresh themselves, so no one can name another member's keys.
alter function pomini_workmon_after_insert() security definer;
alter function pomini_workmon_after_update() security definer;
alter function pomini_workmon_after_delete() security definer;

-- One statement-level trigger per event: transition tables cannot serve several.
drop trigger if exists workday_workmon_insert on workday;
create trigger workday_workmon_insert after insert on workday
    referencing new table as new_rows
    for each statement execute function pomini_workmon_after_insert();
drop trigger if exists workday_workmon_update on workday;
create trigger workday_workmon_update after update on workday
    referencing old table as old_rows new table as new_rows
    for each statement execute function pomini_workmon_after_update();
drop trigger if exists workday_workmon_delete on workday;
create trigger workday_workmon_delete after delete on workday
    referencing old table as old_rows
    for each statement execute function pomini_workmon_after_delete();
