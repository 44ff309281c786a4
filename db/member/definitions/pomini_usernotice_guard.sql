-- A notice's sender never changes, and only the sender may re-address it: the
-- receiver may mark it read, not turn it into a notice from someone else. The
-- receiver changes only the read mark (viewchk); everything else of the notice
-- is the sender's.
create or replace function pomini_usernotice_guard() returns trigger
    language plpgsql
    set search_path = pg_catalog, public
as $$
begin
    if pomini_mid() is null then
        return new;  -- the owner's maintenance, not a member session
    end if;
    if new.mid is distinct from old.mid
       or (new.tmid is distinct from old.tmid and old.mid is distinct from pomini_mid()) then
        raise exception 'notice sender and receiver cannot be changed' using errcode = '42501';
    end if;
    if old.mid is distinct from pomini_mid()
       and to_jsonb(new) - 'viewchk' is distinct from to_jsonb(old) - 'viewchk' then
        raise exception 'the receiver of a notice may only mark it read' using errcode = '42501';
    end if;
    return new;
end
$$;

drop trigger if exists usernotice_guard on usernotice;
create trigger usernotice_guard before update on usernotice
    for each row execute function pomini_usernotice_guard();
